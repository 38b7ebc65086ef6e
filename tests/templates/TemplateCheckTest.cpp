// The template checker itself: it must catch the mistakes a template writer makes.

#include "TemplateCheck.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillomat;
using namespace quillomat::templatecheck;

namespace {

// Feeds short templates and letters to the template checker and compares its findings, turned into
// text by describe, with exact expected strings, so that line number, wording and order are all
// pinned. Faulty templates run through one parameterized test fed from a table, while good ones
// are checked for what the report records in used and listed. Both maps are keyed by position in
// substitutionSteps(), so the expected maps look positions up by a step's text, as stepOf does,
// instead of writing numbers that would shift when a step is added.
std::size_t stepOf(std::string_view opening)
{
    const auto& steps = substitutionSteps();
    // The first step with this opening wins. "<bonus " opens two numbered steps, one closing with
    // ">" and one with " description>", so the result depends on their order in the list.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].opening == opening)
            return i;
    }
    ADD_FAILURE() << "no step opens with " << opening;
    // ADD_FAILURE records the failure but does not leave the function, so a value is still needed.
    // The size is a position no step has: fine as a map key, but not to be used as an index into
    // the steps.
    return steps.size();
}

struct BadCase
{
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique there and hold just letters and digits, as GoogleTest requires.
    const char* name;
    PlaceholderForm form;
    std::string text;
    // The overload of describe for a list ends each finding with a line break, so a row with two
    // findings expects two lines, each closed by "\n".
    std::string expected; // describe("T", findings)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadTemplate : public ::testing::TestWithParam<BadCase>
{
};

// Comparing the whole text, not searching it for one message, also fails on a surplus finding.
TEST_P(BadTemplate, IsReportedWithLineAndText)
{
    const BadCase& c = GetParam();
    const TemplateReport report = checkTemplate(c.text, c.form);
    EXPECT_EQ(describe("T", report.problems), c.expected);
}

const PlaceholderForm kText = PlaceholderForm::Text;
const PlaceholderForm kHtml = PlaceholderForm::Html;

INSTANTIATE_TEST_SUITE_P(
    Findings, BadTemplate,
    ::testing::Values(
        BadCase{"MisspelledText", kText, "Dear friend,\r\nLove <actvity> today.\r\n",
                "T:2: unknown placeholder: <actvity>\n"},
        BadCase{"MisspelledHtml", kHtml, "<p>Get &lt;prodcut&gt; now</p>\r\n",
                "T:1: unknown placeholder: &lt;prodcut&gt;\n"},
        BadCase{"UnderscoreInsteadOfBlank", kText, "<not_one>\n", "T:1: unknown placeholder: <not_one>\n"},
        BadCase{"HtmlFormInText", kText, "a\nb &lt;activity&gt; c\n",
                "T:2: HTML form in a text template: &lt;activity&gt;\n"},
        BadCase{"TextFormInHtmlText", kHtml, "<p>Love <activity> today</p>\n",
                "T:1: text form in an HTML template: <activity>\n"},
        BadCase{"TextFormInHtmlHeading", kHtml, "<h1><bonus 3></h1>\n",
                "T:1: text form in an HTML template: <bonus 3>\n"},
        BadCase{"PractitionerWithoutS", kText, "Most <practitioner> fail.\n",
                "T:1: unknown placeholder: <practitioner>\n"},
        BadCase{"NumberZero", kText, "<fact 0>\n", "T:1: item numbers start at 1: <fact 0>\n"},
        BadCase{"LeadingZero", kHtml, "<li>&lt;discovery 03&gt;</li>\n",
                "T:1: a number with a leading zero never matches: &lt;discovery 03&gt;\n"},
        BadCase{"NumberMissing", kText, "<testimonial quote >\n", "T:1: unknown placeholder: <testimonial quote >\n"},
        BadCase{"WrongCase", kText, "<Product>\n", "T:1: letter case differs from <product>: <Product>\n"},
        BadCase{"UnclosedText", kText, "ok\nsee <location for more\n",
                "T:2: malformed or unclosed placeholder: <location for more\n"},
        BadCase{"UnclosedHtml", kHtml, "<p>&lt;guarantee</p>\n",
                "T:1: malformed or unclosed placeholder: &lt;guarantee</p>\n"},
        BadCase{"BadHref", kHtml, "<a href=\"&lt;locaton&gt;\">Buy</a>\n",
                "T:1: unknown placeholder: &lt;locaton&gt;\n"},
        BadCase{"SeveralOnOneLine", kText, "<activity> and <expert> and <tol>\n",
                "T:1: unknown placeholder: <expert>\nT:1: unknown placeholder: <tol>\n"},
        BadCase{"ListOfAPlainStep", kText, "- <activity #>\n", "T:1: unknown placeholder: <activity #>\n"},
        BadCase{"RangeBackwards", kText, "- <fact #5..2>\n",
                "T:1: a list range is \"#\", \"#..K\", \"#J..\" or \"#J..K\" with J <= K from 1: <fact #5..2>\n"},
        BadCase{"RangeWithoutDots", kHtml, "<li>&lt;fact #3&gt;</li>\n",
                "T:1: a list range is \"#\", \"#..K\", \"#J..\" or \"#J..K\" with J <= K from 1: &lt;fact "
                "#3&gt;\n"},
        BadCase{"ListInWrongCase", kText, "<Fact #>\n", "T:1: letter case differs from <fact N>: <Fact #>\n"},
        BadCase{"TwoRangesOnALine", kText, "ok\n<testimonial quote #..3> -- <testimonial name #2..>\n",
                "T:2: different ranges on one line: <testimonial quote N> #..3 <testimonial name N> #2..\n"},
        BadCase{"ListInTextFormInHtml", kHtml, "<li><discovery #></li>\n",
                "T:1: text form in an HTML template: <discovery #>\n"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(TemplateCheck, GoodTemplatesRecordTheStepsTheyUse)
{
    // Besides placeholders this holds things that resemble them and must pass: a doctype, ordinary
    // tags, a ">" in a style rule and a comment. One placeholder stands inside an attribute and
    // must be recorded like the others.
    const std::string text = "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<title>&lt;product&gt;</title>\r\n"
                             "<style>\r\nh1 > a { color: red; }\r\n</style>\r\n</head>\r\n<body>\r\n"
                             "<p>Most &lt;practitioner&gt;s love &lt;activity 2&gt; and &lt;activity2&gt;.</p>\r\n"
                             "<ul><li>&lt;bonus 1&gt;</li><li>&lt;bonus 3&gt;</li><li>&lt;bonus 4 "
                             "description&gt;</li></ul>\r\n"
                             "<p class=\"cta\"><a href=\"&lt;location&gt;\">Go</a><br>&lt;what's wrong&gt;</p>\r\n"
                             "<!-- a comment -->\r\n</body>\r\n</html>\r\n";
    const TemplateReport report = checkTemplate(text, kHtml);
    EXPECT_EQ(describe("T", report.problems), "");
    // The 0 marks a plain step. "<bonus 1>" is such a step with its number written into it, so the
    // numbered "<bonus " step records 3 but not 1.
    const std::map<std::size_t, std::set<int>> expected{
        {stepOf("<product>"), {0}},   {stepOf("<practitioner>s"), {0}}, {stepOf("<activity 2>"), {0}},
        {stepOf("<activity2>"), {0}}, {stepOf("<bonus 1>"), {0}},       {stepOf("<bonus "), {3}},
        {stepOf("<location>"), {0}},  {stepOf("<what's wrong>"), {0}},
    };
    // "<bonus 4 description>" belongs to the numbered description step, not to "<bonus " N ">".
    const auto& steps = substitutionSteps();
    // stepOf can't find this one, since it would stop at the other step opening with "<bonus ", so
    // the closing text decides. Starting from the size lets the assertion below tell "not found"
    // from a real position.
    std::size_t descriptionStep = steps.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].numbered && steps[i].closing == " description>")
            descriptionStep = i;
    }
    ASSERT_LT(descriptionStep, steps.size());
    auto withDescription = expected;
    withDescription[descriptionStep] = {4};
    EXPECT_EQ(report.used, withDescription);
}

TEST(TemplateCheck, ListPlaceholdersAreRecordedWithTheirRanges)
{
    // Discovery appears with two ranges on two lines, which is allowed, and both end up in its
    // set. The last line mixes a fixed number with a list: 2 goes to used and "#" to listed.
    const std::string text = "- <discovery #>\r\n- <discovery #..3>\r\n<bonus #>: <bonus # description>\r\n"
                             "<testimonial quote #2..> -- <testimonial name #2..>\r\n<fact 2> <fact #>\r\n";
    const TemplateReport report = checkTemplate(text, kText);
    EXPECT_EQ(describe("T", report.problems), "");
    const auto& steps = substitutionSteps();
    // Takes the closing text as well, because the two bonus steps differ in nothing else that is
    // compared here.
    auto numberedStep = [&](std::string_view opening, std::string_view closing) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].numbered && steps[i].opening == opening && steps[i].closing == closing)
                return i;
        }
        ADD_FAILURE() << opening;
        return steps.size();
    };
    const std::map<std::size_t, std::set<std::string>> expected{
        {numberedStep("<discovery ", ">"), {"#", "#..3"}},   {numberedStep("<bonus ", ">"), {"#"}},
        {numberedStep("<bonus ", " description>"), {"#"}},   {numberedStep("<testimonial quote ", ">"), {"#2.."}},
        {numberedStep("<testimonial name ", ">"), {"#2.."}}, {numberedStep("<fact ", ">"), {"#"}},
    };
    EXPECT_EQ(report.listed, expected);
    // The extra parentheses keep the commas of the map type from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(report.used, (std::map<std::size_t, std::set<int>>{{numberedStep("<fact ", ">"), {2}}}));
}

TEST(TemplateCheck, TextTemplatesMayUseAngleQuotesForTheCallToAction)
{
    // The two ">" come before any "<", so they open nothing, and <location> is the one step
    // recorded.
    const TemplateReport report = checkTemplate(">> Order now: <location>\r\n", kText);
    EXPECT_TRUE(report.problems.empty()) << describe("T", report.problems);
    EXPECT_EQ(report.used.size(), 1u);
}

TEST(TemplateCheck, LeftoversInALetterAreFoundInBothForms)
{
    // <fact 6> is written as a real step would be and <nonsense> is not, yet both are reported
    // alike: in a finished letter nothing should be left to replace.
    EXPECT_EQ(describe("L", leftoverPlaceholders("Dear golfer,\r\nsee <fact 6> and <nonsense>\r\n", kText)),
              "L:2: placeholder left in the letter: <fact 6>\nL:2: placeholder left in the letter: <nonsense>\n");
    // An HTML letter is searched for the bare form as well as the escaped one, while <p> passes as
    // a tag.
    EXPECT_EQ(describe("L", leftoverPlaceholders("<p>x &lt;fact 6&gt; y <discovery 9></p>\n", kHtml)),
              "L:1: placeholder left in the letter: &lt;fact 6&gt;\n"
              "L:1: placeholder left in the letter: <discovery 9>\n");
    EXPECT_TRUE(leftoverPlaceholders("<p class=\"cta\"><a href=\"https://x.example/\">Go</a></p>\n", kHtml).empty());
}

TEST(TemplateCheck, Utf8IsCheckedWithLineAndBytes)
{
    struct Case
    {
        std::string text;
        std::string expected; // empty: valid
    };
    const std::vector<Case> cases{
        {"plain ASCII\r\n", ""},
        {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8D\x9E\n", ""},
        {"ok\nbad \xE9 byte\n", "T:2: not UTF-8 at byte 7: E9 20 62 79"},
        {"\xC0\xAF", "T:1: not UTF-8 at byte 0: C0 AF"},               // overlong "/"
        {"\xE0\x80\xAF", "T:1: not UTF-8 at byte 0: E0 80 AF"},        // overlong, three bytes
        {"\xED\xA0\x80", "T:1: not UTF-8 at byte 0: ED A0 80"},        // a surrogate
        {"x\xE2\x80", "T:1: not UTF-8 at byte 1: E2 80"},              // cut short at the end
        {"\xF4\x90\x80\x80", "T:1: not UTF-8 at byte 0: F4 90 80 80"}, // above U+10FFFF
    };
    for (const Case& c : cases) {
        const auto finding = invalidUtf8(c.text);
        // No finding becomes an empty string, which is what the valid rows expect.
        EXPECT_EQ(finding ? describe("T", *finding) : "", c.expected) << c.text;
    }
}

TEST(TemplateCheck, StepNamesShowTheNumberPlace)
{
    // Ties position 0 to <activity>, so putting another step in front of it fails here.
    EXPECT_EQ(stepName(0), "<activity>");
    const auto& steps = substitutionSteps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The N goes between the step's opening and closing text, where a letter template has the
        // item number.
        if (steps[i].numbered && steps[i].closing == " consequence>") {
            EXPECT_EQ(stepName(i), "<badlogic part N consequence>");
        }
    }
}

} // namespace
