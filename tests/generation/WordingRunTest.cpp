// Wording chosen by the answers, through the whole run: one template in, one letter out, for
// lists of 0, 1, 2 and 12 items and for answers empty and given.

#include "RunTestSupport.h"
#include "TemplateEntries.h"
#include "TestSupport.h"
#include "generation/GenerationRun.h"

#include <gtest/gtest.h>

namespace quillomat::test {
namespace {


// "f1\nf2\n...": a list of `count` items.
std::string items(const char* prefix, int count)
{
    std::string text;
    // Every item, the last included, gets its own line end, and a count of 0 gives the empty text.
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}

// One run: the answers, the template they act on and the letter expected from it, byte for byte.
struct WordingCase
{
    const char* name;
    TemplateKind kind;
    // Fields not listed stay unset, apart from the topic, which the test gives to every row. An
    // empty list is how a row asks for no answers.
    std::vector<std::pair<Field, std::string>> answers;
    // Placeholders are written <name> in a text template and &lt;name&gt; in an HTML one.
    // OtherFormIsText depends on this: a plain <guarantee> in HTML is ordinary text, so its whole
    // form is kept.
    std::string templateBytes;
    std::string letterBytes;
};

// GoogleTest calls this to show the parameter of a failing row; without it the output would be a
// dump of the struct's bytes.
void PrintTo(const WordingCase& row, std::ostream* os)
{
    *os << row.name;
}

class WordingRunTest : public ::testing::TestWithParam<WordingCase>
{
protected:
    // GoogleTest builds a new fixture object for each row, so every row works in a directory
    // object of its own.
    TempDir dir;
};

TEST_P(WordingRunTest, WritesTheWordingTheAnswersChoose)
{
    const WordingCase& c = GetParam();
    ProjectRecord record;
    // Set before the row's answers, so that rows with an empty list have a topic as well.
    record.setText(Field::Topic, kTopic);
    for (const auto& [field, text] : c.answers)
        record.setText(field, text);
    // Compares the whole letter, so a blank, an empty line or a line end too many fails the row.
    EXPECT_EQ(letterOfOneTemplate(dir.path(), record, c.kind, c.templateBytes), c.letterBytes);
}

// One template for every count: the heading's wording and the list below it.
const std::string kFactsText = "[none <fact #>: No facts yet. | one: A fact: | several: Facts like these:]\r\n"
                               "- <fact #..3>\r\n"
                               "End\r\n";
// Has no wording for "none", so without facts the form writes nothing and the blank after it
// stays: "<p> about golf</p>". The list line is written once per fact and disappears when there
// are none, while the <ul> lines around it remain.
const std::string kFactsHtml =
    "<p>[one &lt;fact #&gt;: This fact | several: These facts] about &lt;activity&gt;</p>\r\n"
    "<ul>\r\n<li>&lt;fact #&gt;</li>\r\n</ul>\r\n";

// A sentence of its own between two paragraphs, and one inside a paragraph.
const std::string kGuaranteeText = "Order now.\r\n"
                                   "\r\n"
                                   "[if <guarantee>: You are covered: <guarantee>]\r\n"
                                   "\r\n"
                                   "Thanks[if <timeframe>:, for <timeframe>]!\r\n";
// The first form spans three lines and stands outside any paragraph; left out, it takes all of
// them along and leaves no empty line. The second always writes something, since its "else"
// wording steps in when the timeframe is empty.
const std::string kGuaranteeHtml =
    "<p>Order now.</p>\r\n"
    "[if &lt;guarantee&gt;: <table><tr><td>\r\n<p>&lt;guarantee&gt;</p>\r\n</td></tr></table>]\r\n"
    "<p>[if &lt;timeframe&gt;: Within &lt;timeframe&gt;. | else: At any time.]</p>\r\n";

// Counts follow the range in the placeholder: of 12 facts, `#12..` covers only f12 and picks
// "one", and three bonuses also give "one", as that count starts at item three. Without a
// guarantee, the form's own line goes together with one of the empty lines around it, so a single
// one is left between the paragraphs. In UnclosedFormIsText the closed form writes nothing and
// leaves two blanks in "a  c"; the opening that is never closed stays as text, yet its
// placeholders are still filled, giving "[if Refund.: Refund.".
INSTANTIATE_TEST_SUITE_P(
    Templates, WordingRunTest,
    ::testing::Values(
        WordingCase{"TextNoItems", kText, {}, kFactsText, "No facts yet.\r\nEnd\r\n"},
        WordingCase{"TextOneItem", kText, {{Field::Facts, items("f", 1)}}, kFactsText, "A fact:\r\n- f1\r\nEnd\r\n"},
        WordingCase{"TextTwoItems",
                    kText,
                    {{Field::Facts, items("f", 2)}},
                    kFactsText,
                    "Facts like these:\r\n- f1\r\n- f2\r\nEnd\r\n"},
        WordingCase{"TextTwelveItems",
                    kText,
                    {{Field::Facts, items("f", 12)}},
                    kFactsText,
                    "Facts like these:\r\n- f1\r\n- f2\r\n- f3\r\nEnd\r\n"},
        WordingCase{
            "HtmlNoItemsWritesNoneOfTheCounts", kHtml, {}, kFactsHtml, "<p> about golf</p>\r\n<ul>\r\n</ul>\r\n"},
        WordingCase{"HtmlOneItem",
                    kHtml,
                    {{Field::Facts, items("f", 1)}},
                    kFactsHtml,
                    "<p>This fact about golf</p>\r\n<ul>\r\n<li>f1</li>\r\n</ul>\r\n"},
        WordingCase{"HtmlTwoItems",
                    kHtml,
                    {{Field::Facts, items("f", 2)}},
                    kFactsHtml,
                    "<p>These facts about golf</p>\r\n<ul>\r\n<li>f1</li>\r\n<li>f2</li>\r\n</ul>\r\n"},
        WordingCase{"HtmlTwelveItems",
                    kHtml,
                    {{Field::Facts, items("f", 12)}},
                    "<p>[one &lt;fact #..3&gt;: This fact | several: The first facts]</p>\r\n",
                    "<p>The first facts</p>\r\n"},
        WordingCase{"RangeCountsWhatItShows",
                    kText,
                    {{Field::Facts, items("f", 12)}},
                    "[one <fact #12..>: The last fact: | several: The last facts:] <fact 12>\r\n",
                    "The last fact: f12\r\n"},
        WordingCase{"BonusCountStartsAtItemThree",
                    kText,
                    {{Field::Bonuses, items("b", 3)}},
                    "[one <bonus #>: One more bonus. | several: More bonuses.]\r\n",
                    "One more bonus.\r\n"},
        WordingCase{"TextAnswersEmpty", kText, {}, kGuaranteeText, "Order now.\r\n\r\nThanks!\r\n"},
        WordingCase{"TextAnswersGiven",
                    kText,
                    {{Field::guarantee, "Full refund."}, {Field::timeframe, "60 days"}},
                    kGuaranteeText,
                    "Order now.\r\n\r\nYou are covered: Full refund.\r\n\r\nThanks, for 60 days!\r\n"},
        WordingCase{
            "BlanksAreNoAnswer", kText, {{Field::guarantee, "  \t"}}, kGuaranteeText, "Order now.\r\n\r\nThanks!\r\n"},
        WordingCase{"HtmlAnswersEmpty", kHtml, {}, kGuaranteeHtml, "<p>Order now.</p>\r\n<p>At any time.</p>\r\n"},
        WordingCase{"HtmlAnswersGiven",
                    kHtml,
                    {{Field::guarantee, "Refund & more"}, {Field::timeframe, "60 days"}},
                    kGuaranteeHtml,
                    "<p>Order now.</p>\r\n<table><tr><td>\r\n<p>Refund &amp; more</p>\r\n</td></tr></table>\r\n"
                    "<p>Within 60 days.</p>\r\n"},
        WordingCase{
            "ListPresence",
            kText,
            {{Field::Testimonials, items("q", 2)}},
            "[if <testimonial quote #>: Readers say:]\r\n[if <discovery #>: Inside:]\r\n\"<testimonial quote #>\"\r\n",
            "Readers say:\r\n\"q1\"\r\n\"q2\"\r\n"},
        WordingCase{"NestedForms",
                    kText,
                    {{Field::guarantee, "Refund."}, {Field::Facts, items("f", 2)}},
                    "[if <guarantee>: <guarantee>[one <fact #>: one | several: two] | else: none]\r\n",
                    "Refund.two\r\n"},
        WordingCase{"TemplateWithoutFormsKeepsItsBytes",
                    kHtml,
                    {{Field::Facts, items("f", 2)}},
                    "<style>a { color: red; }</style>\r\n<li>[ ] [x] a | b ] [if x: y]</li>\r\n",
                    "<style>a { color: red; }</style>\r\n<li>[ ] [x] a | b ] [if x: y]</li>\r\n"},
        WordingCase{
            "OtherFormIsText", kHtml, {}, "<p>[if <guarantee>: kept]</p>\r\n", "<p>[if <guarantee>: kept]</p>\r\n"},
        WordingCase{"UnclosedFormIsText",
                    kText,
                    {{Field::guarantee, "Refund."}},
                    "a [if <timeframe>: b] c\r\n[if <guarantee>: <guarantee>\r\n",
                    "a  c\r\n[if Refund.: Refund.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillomat::test
