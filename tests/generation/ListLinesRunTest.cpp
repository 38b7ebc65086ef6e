// Repeated lines through the whole run: one template in, one letter out, with the lists of
// the record written out line by line before the steps fill them.

#include "RunTestSupport.h"
#include "TemplateEntries.h"
#include "TestSupport.h"
#include "generation/GenerationRun.h"

#include <gtest/gtest.h>

namespace quillomat::test {
namespace {


// One run of a single template. Lists that a row does not name in `answers` stay empty, which is
// how the rows for empty lists work. Both byte strings are compared exactly, line breaks and
// trailing blanks included.
struct ListCase
{
    // Also becomes the test's name through the generator at the end of the table, so it must be
    // unique there and made of letters and digits.
    const char* name;
    TemplateKind kind;
    std::vector<std::pair<Field, std::string>> answers; // list answers: items separated by "\n"
    std::string templateBytes;
    std::string letterBytes;
};

void PrintTo(const ListCase& row, std::ostream* os)
{
    *os << row.name;
}

// GoogleTest builds a new fixture object for each row, so no row finds the template or letter of
// another one in its folder.
class ListLinesRunTest : public ::testing::TestWithParam<ListCase>
{
protected:
    TempDir dir;
};

// Goes through the whole run rather than the list expansion alone, so a row also covers what
// happens to the copies afterwards: the filling of their numbered placeholders and the wrapping of
// text letters.
TEST_P(ListLinesRunTest, WritesTheLineOncePerItem)
{
    const ListCase& c = GetParam();
    ProjectRecord record;
    // Set for all rows, before their own answers, so that a repeated line can hold an ordinary
    // placeholder too: "<activity>" comes out as "golf" in each copy of HtmlEveryItem.
    record.setText(Field::Topic, kTopic);
    // Runs after the topic is set, so a row could replace it with an answer of its own.
    for (const auto& [field, text] : c.answers)
        record.setText(field, text);
    EXPECT_EQ(letterOfOneTemplate(dir.path(), record, c.kind, c.templateBytes), c.letterBytes);
}

// Three items of different lengths and letters, so that a wrong order, a missing item or a
// repeated one is visible in the letter.
const std::pair<Field, std::string> kThreeDiscoveries{Field::Discoveries, "wax\nfelt\nbrush"};

// A discovery of 79 characters: sixteen words of four letters, wrapped after the thirteenth.
const std::string kLongItem = "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd";
// The break is put in after the blank, which stays at the end of the first line: thirteen words
// with their blanks are 65 bytes, and three words are left for the second line.
const std::string kLongItemWrapped =
    "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd \r\nabcd abcd abcd";

// The number of copies follows the longest list on the line, within its range. Three quotes and
// two names give three lines, the last ending in an empty name. With "#..1" before "#2.." the
// first range decides, so one line is written and both lists use item 1: "wax f1". A range speaks
// of item numbers, not of copies: "<bonus #..4>" on five bonuses starts at 3 and writes items 3
// and 4, "c" and "d". An empty item between two others still gets its line, but a break after the
// last item adds none. A last line without a break gets CR LF after its copies.
INSTANTIATE_TEST_SUITE_P(
    Templates, ListLinesRunTest,
    ::testing::Values(
        ListCase{"TextEveryItem",
                 kText,
                 {kThreeDiscoveries},
                 "You get:\r\n* <discovery #>\r\nEnd\r\n",
                 "You get:\r\n* wax\r\n* felt\r\n* brush\r\nEnd\r\n"},
        ListCase{"HtmlEveryItem",
                 kHtml,
                 {kThreeDiscoveries},
                 "<ul>\r\n<li>&lt;discovery #&gt; for &lt;activity&gt;</li>\r\n</ul>\r\n",
                 "<ul>\r\n<li>wax for golf</li>\r\n<li>felt for golf</li>\r\n<li>brush for golf</li>\r\n</ul>\r\n"},
        ListCase{"EmptyListWritesNoLine", kText, {}, "You get:\r\n* <discovery #>\r\nEnd\r\n", "You get:\r\nEnd\r\n"},
        ListCase{"HtmlEmptyListWritesNoLine",
                 kHtml,
                 {},
                 "<ul>\r\n<li>&lt;discovery #&gt;</li>\r\n</ul>\r\n",
                 "<ul>\r\n</ul>\r\n"},
        ListCase{"OneItem", kText, {{Field::Facts, "only one\n"}}, "- <fact #>\r\n", "- only one\r\n"},
        ListCase{"EmptyItemGivesAnEmptyCopy",
                 kText,
                 {{Field::Facts, "a\n\nc"}},
                 "- <fact #>.\r\n",
                 "- a.\r\n- .\r\n- c.\r\n"},
        ListCase{"CaseIsIgnored", kText, {kThreeDiscoveries}, "<DISCOVERY #>, <Discovery #..1>\r\n", "wax, wax\r\n"},
        ListCase{"HtmlCaseIsIgnored", kHtml, {{Field::Facts, "a\nb"}}, "&LT;Fact #&GT;\r\n", "a\r\nb\r\n"},
        ListCase{"EachCopyIsWrappedOnItsOwn",
                 kText,
                 {{Field::Discoveries, kLongItem + "\n" + kLongItem}},
                 "<discovery #>\r\n",
                 kLongItemWrapped + "\r\n" + kLongItemWrapped + "\r\n"},
        ListCase{"HtmlCopiesAreNotWrapped",
                 kHtml,
                 {{Field::Discoveries, kLongItem + "\n" + kLongItem}},
                 "&lt;discovery #&gt;\r\n",
                 kLongItem + "\r\n" + kLongItem + "\r\n"},
        ListCase{"BonusListsStartAtItemThree",
                 kText,
                 {{Field::bonus_1, "Guide"},
                  {Field::bonus_1_description, "a guide"},
                  {Field::Bonuses, "Guide\nPlanner\nCards\nVideo"},
                  {Field::BonusesDescriptions, "a guide\na planner\nrecipe cards\na video"}},
                 "<bonus 1>: <bonus 1 description>\r\n- <bonus #>: <bonus # description>\r\n",
                 "Guide: a guide\r\n- Cards: recipe cards\r\n- Video: a video\r\n"},
        ListCase{"TwoBonusesWriteNoBonusLine",
                 kHtml,
                 {{Field::Bonuses, "Guide\nPlanner"}},
                 "<p>&lt;bonus #&gt;</p>\r\n<p>end</p>\r\n",
                 "<p>end</p>\r\n"},
        ListCase{"TwoListsFollowTheLongerOne",
                 kText,
                 {{Field::Testimonials, "Great\nLovely\nWorks"}, {Field::TestimonialAuthors, "Ann\nBo"}},
                 "\"<testimonial quote #>\" -- <testimonial name #>\r\n",
                 "\"Great\" -- Ann\r\n\"Lovely\" -- Bo\r\n\"Works\" -- \r\n"},
        ListCase{"SecondListLonger",
                 kHtml,
                 {{Field::badlogic_parts, "timing"}, {Field::Consequences, "burnt\nflat"}},
                 "<li>&lt;badlogic part #&gt;: &lt;badlogic part # consequence&gt;</li>\r\n",
                 "<li>timing: burnt</li>\r\n<li>: flat</li>\r\n"},
        ListCase{"AtMostTheFirstK", kText, {kThreeDiscoveries}, "<discovery #..2>\r\n", "wax\r\nfelt\r\n"},
        ListCase{"KBeyondTheList", kText, {kThreeDiscoveries}, "<discovery #..9>\r\n", "wax\r\nfelt\r\nbrush\r\n"},
        ListCase{"FromJOn", kText, {kThreeDiscoveries}, "<discovery #2..>\r\n", "felt\r\nbrush\r\n"},
        ListCase{"JToK", kText, {{Field::Facts, "1\n2\n3\n4\n5"}}, "<fact #2..3>\r\n", "2\r\n3\r\n"},
        ListCase{"JBeyondTheList", kText, {kThreeDiscoveries}, "a\r\n<discovery #4..>\r\nb\r\n", "a\r\nb\r\n"},
        ListCase{"BonusRangeCountsItemNumbers",
                 kText,
                 {{Field::Bonuses, "a\nb\nc\nd\ne"}},
                 "<bonus #..4>\r\n",
                 "c\r\nd\r\n"},
        ListCase{"PlainHashTakesTheLinesRange",
                 kText,
                 {{Field::Testimonials, "q1\nq2\nq3"}, {Field::TestimonialAuthors, "n1\nn2\nn3"}},
                 "<testimonial quote #> (<testimonial name #..2>)\r\n",
                 "q1 (n1)\r\nq2 (n2)\r\n"},
        ListCase{"FirstRangeGovernsALineWithTwo",
                 kText,
                 {kThreeDiscoveries, {Field::Facts, "f1\nf2\nf3"}},
                 "<discovery #..1> <fact #2..>\r\n",
                 "wax f1\r\n"},
        ListCase{"FixedNumberOnTheLineIsFilledOnce",
                 kText,
                 {kThreeDiscoveries, {Field::Facts, "f1\nf2"}},
                 "<fact 2>/<discovery #>\r\n",
                 "f2/wax\r\nf2/felt\r\nf2/brush\r\n"},
        ListCase{"LastLineWithoutABreak", kText, {{Field::Facts, "f1\nf2"}}, "x\r\n<fact #>", "x\r\nf1\r\nf2\r\n"},
        ListCase{"OtherFormIsLeftAlone", kHtml, {kThreeDiscoveries}, "<discovery #>\r\n", "<discovery #>\r\n"},
        ListCase{"MalformedRangeIsLeftAlone",
                 kText,
                 {kThreeDiscoveries},
                 "<discovery #0..2> <discovery #3>\r\n",
                 "<discovery #0..2> <discovery #3>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillomat::test
