/*
 * Feeds small templates held in memory to AnswerContexts and checks two results: the sentence it
 * picks for a field with the number of letters sharing it, and that sentence filled from a
 * ProjectRecord. Each of the two parameterised suites builds its contexts afresh for every row, so
 * rows share nothing but the code page. The last test instead reads the Templates folder of the
 * source tree and checks properties that its lines must have, not their wording.
 */
#include "generation/AnswerContext.h"

#include "projectfile/ProjectFile.h"

#include <gtest/gtest.h>

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// Used both to build the contexts and to fill the lines, so templates and answers are read in the
// same encoding.
const CodePage kPage = CodePage::utf8();

// Makes plain text templates in the order given. The order matters to the caller, since a tie
// between sentences goes to the earlier template. Rows that need HTML spell out their TemplateText
// instead.
std::vector<TemplateText> texts(std::initializer_list<std::string_view> templates)
{
    std::vector<TemplateText> out;
    for (const std::string_view text : templates)
        out.push_back({std::string(text), TemplateKind::Text});
    return out;
}

struct ChoiceCase
{
    // Reaches the output through PrintTo only: the suite is instantiated without a name generator,
    // so the tests themselves are numbered.
    const char* name;
    std::vector<TemplateText> templates;
    Field field;
    // Written in the form all letters are compared in: placeholders in angle brackets even when
    // the letter is HTML, and a list's line as "* " with no range. Empty when no template has a
    // sentence for the field.
    std::string_view sentence;
    // Counts templates, not occurrences, that hold the chosen sentence; 0 goes with an empty
    // sentence.
    std::size_t letters;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChoiceCase. Without it a failure would print the row as raw bytes.
void PrintTo(const ChoiceCase& row, std::ostream* os)
{
    *os << row.name;
}

class SentenceChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(SentenceChoiceTest, TheSentenceMostLettersShareWins)
{
    const ChoiceCase& row = GetParam();
    const AnswerContexts contexts(row.templates, kPage);
    EXPECT_EQ(contexts.sentence(row.field), row.sentence);
    EXPECT_EQ(contexts.letters(row.field), row.letters);
}

// In MostShared, "Buy <product> now." is in all three templates and "Try <product> today." in two,
// while the variant ending in "!" is a sentence of its own; hence 3. In ListFrame the ranges "..3"
// and "2.." are dropped, so two letters share "* <fact #>" and outvote the one that writes "- ".
INSTANTIATE_TEST_SUITE_P(
    Templates, SentenceChoiceTest,
    ::testing::Values(
        ChoiceCase{"MostShared",
                   texts({"Try <product> today. Buy <product> now.\r\n", "Buy <product> now.\r\n",
                          "Buy <product> now! Try <product> today.\r\nBuy <product> now.\r\n"}),
                   Field::Product, "Buy <product> now.", 3},
        // Equal counts: the template that comes first, then the first sentence in it.
        ChoiceCase{"TieGoesToTheFirst",
                   texts({"Second <product> here.\r\nFirst <product> here.\r\n",
                          "First <product> here.\r\nSecond <product> here.\r\n"}),
                   Field::Product, "Second <product> here.", 2},
        // Words win over a placeholder alone on its line, however many letters hold that.
        ChoiceCase{"WordsWin", texts({"<location>\r\n", "<location>\r\n", "Order here: <location>\r\n"}),
                   Field::Location, "Order here: <location>", 1},
        // A sentence that names the answer only as a form's condition never shows it.
        ChoiceCase{"ConditionShowsNothing",
                   texts({"Start now[if <price>: at a fair price].\r\n", "Start now[if <price>: at a fair price].\r\n",
                          "Yours for <price>.\r\n"}),
                   Field::price, "Yours for <price>.", 1},
        // A placeholder alone on its line ends the sentence left open on the line before.
        ChoiceCase{"LinkAfterItsSentence", texts({"Questions? Write to me:\r\n<contact>\r\n"}), Field::contact,
                   "Write to me: <contact>", 1},
        // An HTML letter counts as a reader sees it: tags out, entities written out.
        ChoiceCase{"HtmlAsRead",
                   {{"<html><head><title>&lt;product&gt;</title></head><body>\r\n<p>Buy <strong>&lt;product&gt;"
                     "</strong>&nbsp;&rsquo;now&rsquo;.</p>\r\n</body></html>\r\n",
                     TemplateKind::Html},
                    {"Other <product>.\r\nBuy <product> 'now'.\r\n", TemplateKind::Text}},
                   Field::Product,
                   "Buy <product> 'now'.",
                   2},
        // A list's line whatever its range, the way most letters write it.
        ChoiceCase{"ListFrame", texts({"- <fact #>\r\n", "* <fact #..3>\r\n", "Facts:\r\n* <fact #2..>\r\n"}),
                   Field::Facts, "* <fact #>", 2},
        ChoiceCase{
            "ListFrameInsideItsForm",
            {{"[if &lt;discovery #..5&gt;: <ul>\r\n<li>&lt;discovery #..5&gt;</li>\r\n</ul>]\r\n", TemplateKind::Html}},
            Field::Discoveries,
            "* <discovery #>",
            1},
        ChoiceCase{"NoSentence", texts({"Nothing to fill.\r\n"}), Field::Product, "", 0}));

// Every form of a template: chosen by the answers where it stays inside a sentence, and its
// alternatives' own sentences where it holds whole sentences or lines.
struct ContextLineCase
{
    const char* name;
    std::string_view templateText;
    // The field whose sentence is asked for. Other placeholders in that sentence are filled too,
    // so a row may need answers for several fields.
    Field field;
    // A field not listed here stays unanswered, and its placeholder then shows as its short name
    // in square brackets.
    std::vector<std::pair<Field, std::string_view>> answers;
    std::string_view expected;
};

void PrintTo(const ContextLineCase& row, std::ostream* os)
{
    *os << row.name;
}

class ContextLineTest : public ::testing::TestWithParam<ContextLineCase>
{
};

TEST_P(ContextLineTest, FilledWithTheAnswersAsTheyStand)
{
    const ContextLineCase& row = GetParam();
    // With a single template there is no vote between letters: the row tests how the line is
    // filled, not which letter wins.
    const AnswerContexts contexts(texts({row.templateText}), kPage);
    ProjectRecord record;
    for (const auto& [field, answer] : row.answers)
        record.setText(field, answer);
    EXPECT_EQ(contexts.line(row.field, record, kPage), row.expected);
}

// The count comes from Field::Facts while <activity> shows Field::Topic: facts "a" choose the
// "one" alternative, "a\r\nb" the "several" one, and no facts the "none" one. The words after the
// bracket keep the form inside a sentence, which is why the answers choose.
constexpr std::string_view kCountForm = "[one <fact #>: One fact about <activity> | several: Facts about <activity> | "
                                        "none: Nothing about <activity>] for you.\r\n";
// Here the form is the entire line. Choosing by the answer would leave nothing to show while the
// price is empty, so the line becomes "Your price: [price]".
constexpr std::string_view kPresence = "[if <price>: Your price: <price>]\r\n";
// The counterpart of kPresence: words stand around the form, so an empty contact takes the else
// alternative and the line reads "Write back soon.", without naming the contact at all.
constexpr std::string_view kInlineElse = "Write [if <contact>: to <contact> | else: back] soon.\r\n";
// The alternatives hold whole sentences, so each is a candidate by itself. Even with no guarantee
// the line is "My promise: [guarantee].", not "Ask me.", and "It holds a year." stays out because
// it is a separate sentence.
constexpr std::string_view kBlockForm =
    "[if <guarantee>: My promise: <guarantee>. It holds a year. | else: Ask me.]\r\n";

// A list's line shows one item and counts the rest: three facts give "* Salt ... and 2 more". In
// BonusesFromThree, four bonuses and three descriptions show item 3 of each, "C: c", and leave
// only D to count. In PluralSpelling the "s" after the bracket belongs to the placeholder, so it
// is not written a second time after "[practitioners]".
INSTANTIATE_TEST_SUITE_P(
    Answers, ContextLineTest,
    ::testing::Values(
        ContextLineCase{"Answered",
                        "Buy <product> for <practitioners>.\r\n",
                        Field::Product,
                        {{Field::Product, "Crumb"}, {Field::practitioners, "bakers"}},
                        "Buy Crumb for bakers."},
        ContextLineCase{"EmptyAnswerByItsName",
                        "Buy <product> for <practitioners>.\r\n",
                        Field::Product,
                        {{Field::practitioners, "bakers"}},
                        "Buy [product] for bakers."},
        ContextLineCase{"BlanksAreNoAnswer",
                        "Buy <product> now.\r\n",
                        Field::Product,
                        {{Field::Product, "   "}},
                        "Buy [product] now."},
        ContextLineCase{
            "PluralSpelling", "Made for <practitioner>s.\r\n", Field::practitioners, {}, "Made for [practitioners]."},
        ContextLineCase{"CountOne",
                        kCountForm,
                        Field::Topic,
                        {{Field::Topic, "golf"}, {Field::Facts, "a"}},
                        "One fact about golf for you."},
        ContextLineCase{"CountSeveral",
                        kCountForm,
                        Field::Topic,
                        {{Field::Topic, "golf"}, {Field::Facts, "a\r\nb"}},
                        "Facts about golf for you."},
        ContextLineCase{"CountNone", kCountForm, Field::Topic, {}, "Nothing about [activity] for you."},
        // A presence form that is its whole line shows its words even while the answer is empty.
        ContextLineCase{"PresenceAloneEmpty", kPresence, Field::price, {}, "Your price: [price]"},
        ContextLineCase{"PresenceAlone", kPresence, Field::price, {{Field::price, "$49"}}, "Your price: $49"},
        ContextLineCase{
            "InlineIf", kInlineElse, Field::contact, {{Field::contact, "me@x.example"}}, "Write to me@x.example soon."},
        ContextLineCase{"InlineElse", kInlineElse, Field::contact, {}, "Write back soon."},
        ContextLineCase{"FormOfWholeSentences", kBlockForm, Field::guarantee, {}, "My promise: [guarantee]."},
        ContextLineCase{
            "ListEmpty", "* <fact #> (<product>)\r\n", Field::Facts, {{Field::Product, "Crumb"}}, "* [fact] (Crumb)"},
        ContextLineCase{"ListOneItem", "* <fact #>\r\n", Field::Facts, {{Field::Facts, "Salt"}}, "* Salt"},
        ContextLineCase{"ListMore",
                        "* <fact #>\r\n",
                        Field::Facts,
                        {{Field::Facts, "Salt\r\nTime\r\nHeat"}},
                        "* Salt ... and 2 more"},
        // Two lists on one line: the same item of each.
        ContextLineCase{"TwoLists",
                        "\"<testimonial quote #>\" -- <testimonial name #>\r\n",
                        Field::Testimonials,
                        {{Field::Testimonials, "Great\r\nFine"}, {Field::TestimonialAuthors, "Ann"}},
                        "\"Great\" -- Ann ... and 1 more"},
        // The bonus lists show from item 3: bonus 1 and 2 have questions of their own.
        ContextLineCase{"BonusesFromThree",
                        "* <bonus #>: <bonus # description>\r\n",
                        Field::Bonuses,
                        {{Field::Bonuses, "A\r\nB\r\nC\r\nD"}, {Field::BonusesDescriptions, "a\r\nb\r\nc"}},
                        "* C: c ... and 1 more"},
        ContextLineCase{"NoSentenceNoLine", "Nothing here.\r\n", Field::Product, {{Field::Product, "Crumb"}}, ""}));

// These are the names shown in brackets for an empty answer. They follow the placeholder's
// spelling, which can differ from the enumerator's.
TEST(AnswerContextTest, ShortNamesReadAsThePlaceholders)
{
    EXPECT_EQ(shortName(Field::Product), "product");
    EXPECT_EQ(shortName(Field::practitioners), "practitioners");
    EXPECT_EQ(shortName(Field::BonusesDescriptions), "bonus description");
    EXPECT_EQ(shortName(Field::Consequences), "badlogic part consequence");
}

// No line made from the shipped letters shows a form's or a list line's syntax, whatever the
// answers: none, the sample project's, or lists of one item.
TEST(AnswerContextTest, ShippedLettersLeakNoSyntax)
{
    // Read from the source tree at run time, so the test depends on the current wording of the
    // letters there.
    const AnswerContexts contexts(readTemplateTexts(fs::path(QUILLOMAT_SOURCE_DIR) / "Templates"), kPage);
    ProjectRecord sample;
    loadProject(fs::path(QUILLOMAT_SOURCE_DIR) / "examples" / "sourdough.prj", sample);
    // Starts as a full copy; the loop then cuts each list to its first item, to reach the wording
    // for a count of one.
    ProjectRecord single = sample;
    for (const FieldInfo& info : catalogue()) {
        // The items are views, taken from sample while only single is written, so setText cannot
        // change the text they refer to.
        const std::vector<std::string_view> items = sample.items(info.field);
        if (info.kind == FieldKind::List)
            single.setText(info.field, items.empty() ? std::string() : std::string(items.front()));
    }
    const ProjectRecord empty;
    // Pointers keep the three records from being copied into the initializer list.
    for (const ProjectRecord* record : std::initializer_list<const ProjectRecord*>{&empty, &sample, &single}) {
        for (const FieldInfo& info : catalogue()) {
            const std::string line = contexts.line(info.field, *record, kPage);
            // Adds the question and its line to the message of any failure below, which would
            // otherwise not tell which of the many combinations broke.
            SCOPED_TRACE(std::string(info.name) + ": " + line);
            // Questions of other kinds must give an empty line. Lines and lists must give one for
            // all three records, even the empty one, so each of them needs a sentence in some
            // letter of the folder.
            const bool answer = info.kind == FieldKind::Line || info.kind == FieldKind::List;
            EXPECT_EQ(line.empty(), !answer);
            // The single characters "#" and "<" catch leftovers the longer patterns miss, and "\n"
            // holds the result to one line. As answers are part of the line, an answer shown from
            // the sample project that contains one of these would fail here too.
            for (const std::string_view syntax :
                 {"[if ", "[one ", "[none ", "| else:", "| several:", "| none:", "#", "<", "&lt;", "\n"})
                EXPECT_EQ(line.find(syntax), std::string::npos) << syntax;
        }
    }
    // The answer is in its own line.
    EXPECT_NE(contexts.line(Field::Product, sample, kPage).find(sample.text(Field::Product)), std::string::npos);
    // The chosen frame has neither a range nor the form that may surround the list in a letter.
    EXPECT_EQ(contexts.sentence(Field::Discoveries), "* <discovery #>");
}

} // namespace
} // namespace quillomat::test
