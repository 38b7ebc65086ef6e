/*
 * Checks the scan that lists the placeholders of a template with their line, their place in the
 * text and the substitution step that would fill them. The helper scanned() turns each result into
 * one short string, so that a row of the table can state a whole scan as a list of strings. The
 * steps and field names come from the same catalogue functions that the substitution tests use.
 */
#include "generation/PlaceholderScan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillomat {
namespace {

// One placeholder in words: "3:<fact 4>=fact#4", "1:<actvity>=?", "2:&lt;product&gt;=product!"
// (! for the wrong form), "5:<fact #2..3>=fact#2..3".
std::vector<std::string> scanned(std::string_view text, PlaceholderForm form)
{
    std::vector<std::string> out;
    for (const ScannedPlaceholder& p : scanPlaceholders(text, form, CodePage::utf8())) {
        // The offset and length count bytes in the scanned text, so the row shows the placeholder
        // exactly as written, with its own capitals.
        std::string row = std::to_string(p.line) + ":" + std::string(text.substr(p.offset, p.length)) + "=";
        // The step is an optional index into substitutionSteps(). It is empty for a name that no
        // step fills, and must be tested before it is used.
        if (!p.step) {
            row += "?";
        } else {
            row += std::string(fieldInfo(substitutionSteps()[*p.step].answer).name);
            // Zero means that the placeholder carries no item number.
            if (p.number > 0)
                row += "#" + std::to_string(p.number);
            // A range without an end prints nothing after the dots: "<fact #4..>" gives "#4..". A
            // missing start counts as 1, so "<fact #..2>" gives "#1..2".
            if (p.itemLine)
                row += "#" + std::to_string(p.first) + ".." + (p.last ? std::to_string(*p.last) : "");
        }
        // This mark is independent of the step, so an unknown name in the wrong form ends in "?!".
        if (p.wrongForm)
            row += "!";
        out.push_back(row);
    }
    return out;
}

struct ScanCase
{
    const char* name;
    PlaceholderForm form;
    std::string text;
    std::vector<std::string> expected;
};

class PlaceholderScanTest : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(PlaceholderScanTest, FindsWhatTheSubstitutionWouldMeet)
{
    // Whole lists are compared, so a missing, extra or misplaced result fails the row.
    EXPECT_EQ(scanned(GetParam().text, GetParam().form), GetParam().expected);
}

constexpr auto Text = PlaceholderForm::Text;
constexpr auto Html = PlaceholderForm::Html;

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderScanTest,
    ::testing::Values(
        ScanCase{"PlainAndCaseBlind", Text, "<activity> and <PRODUCT>", {"1:<activity>=Topic", "1:<PRODUCT>=Product"}},
        ScanCase{"PluralTakesItsS",
                 Text,
                 "<practitioner>s, <practitioners>",
                 {"1:<practitioner>s=practitioners", "1:<practitioners>=practitioners"}},
        ScanCase{"Misspelt", Text, "Hi\r\n<actvity>\n", {"2:<actvity>=?"}},
        ScanCase{"PractitionerWithoutS", Text, "<practitioner> ", {"1:<practitioner>=?"}},
        ScanCase{"Numbered",
                 Text,
                 "<fact 4> <badlogic part 2 consequence> <bonus 3 description>",
                 {"1:<fact 4>=Facts#4", "1:<badlogic part 2 consequence>=Consequences#2",
                  "1:<bonus 3 description>=BonusesDescriptions#3"}},
        ScanCase{"BonusOneIsTheOneLineAnswer",
                 Text,
                 "<bonus 1> <bonus 2 description>",
                 {"1:<bonus 1>=bonus_1", "1:<bonus 2 description>=bonus_2_description"}},
        ScanCase{"LeadingZeroIsNeverFilled", Text, "<fact 01>", {"1:<fact 01>=?"}},
        ScanCase{"ItemLines",
                 Text,
                 "- <discovery #>\n- <fact #2..3>\n- <fact #..2>\n- <fact #4..>",
                 {"1:<discovery #>=Discoveries#1..", "2:<fact #2..3>=Facts#2..3", "3:<fact #..2>=Facts#1..2",
                  "4:<fact #4..>=Facts#4.."}},
        ScanCase{"BadRangeIsUnknown", Text, "<fact #3..2>", {"1:<fact #3..2>=?"}},
        ScanCase{"LinesEndAtCrLfAloneCrAndLf", Text, "a\r\nb\rc\n\r<tool>", {"5:<tool>=tool"}},
        ScanCase{"HtmlFormInATextTemplate",
                 Text,
                 "&lt;product&gt; &lt;nope&gt;",
                 {"1:&lt;product&gt;=Product!", "1:&lt;nope&gt;=?!"}},
        ScanCase{"NoNameNoPlaceholder", Text, "a < b > c, <3, x<>y", {}},
        ScanCase{"HtmlForm",
                 Html,
                 "<p>&lt;activity&gt; &LT;fact 2&GT; &lt;prodcut&gt;</p>",
                 {"1:&lt;activity&gt;=Topic", "1:&LT;fact 2&GT;=Facts#2", "1:&lt;prodcut&gt;=?"}},
        ScanCase{"HtmlTagsAreMarkupButAKnownNameIsNot",
                 Html,
                 "<a href=\"&lt;location&gt;\"><b>x</b></a> <product> <blink>",
                 {"1:&lt;location&gt;=Location", "1:<product>=Product!"}},
        ScanCase{"NulEndsTheText", Text, std::string("<tool>\0<product>", 16), {"1:<tool>=tool"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillomat
