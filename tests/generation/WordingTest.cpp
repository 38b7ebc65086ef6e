// The forms of Wording.h on their own: what a text without forms keeps, what the check sees
// and the mistakes a template can hold.

#include "generation/Wording.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace quillomat::test {
namespace {

std::string choose(std::string_view text, const ProjectRecord& record, LeftOutLines leftOut = LeftOutLines::Drop,
                   PlaceholderForm form = PlaceholderForm::Text, const CodePage& page = CodePage::utf8())
{
    return chooseWording(text, form, record, page, leftOut);
}

TEST(Wording, TextsWithoutFormsKeepEveryByte)
{
    ProjectRecord record;
    record.setText(Field::Facts, "a\nb");
    for (const std::string_view text :
         {std::string_view("[ ] <correction #>\r\n"), std::string_view("a | b ] c [\n"),
          std::string_view("[if <nothing>: x]\r"), std::string_view("[one <guarantee>: a]\r\n"),
          std::string_view("[if<guarantee>: a]"), std::string_view("[else <guarantee>: a]"),
          std::string_view("[if <fact 2>: a]"), std::string_view("[one <fact #0..>: a]")})
        EXPECT_EQ(choose(text, record), text);
}

TEST(Wording, LeftOutLinesCanBeKeptForTheCheck)
{
    ProjectRecord record;
    const std::string text = "a\r\n\r\n[if <guarantee>: b\r\nc\nd]\r\n\r\ne [if <tool>: f]\r\n";
    EXPECT_EQ(choose(text, record), "a\r\n\r\ne \r\n");
    EXPECT_EQ(choose(text, record, LeftOutLines::Keep), "a\r\n\r\n\r\n\n\r\n\r\ne \r\n");
}

TEST(Wording, LinesAroundALeftOutFormStayWhereItWritesText)
{
    ProjectRecord record;
    record.setText(Field::guarantee, "G");
    EXPECT_EQ(choose("a\r\n\r\n[if <guarantee>: <guarantee>]\r\n\r\nb\r\n", record),
              "a\r\n\r\n<guarantee>\r\n\r\nb\r\n");
    // Two forms that write nothing on one line leave no line either.
    EXPECT_EQ(choose("a\r\n[if <tool>: t][if <success>: s]\r\nb", ProjectRecord()), "a\r\nb");
    // The last line of a form that writes text, left out inside it: its line goes once the
    // outer form ends on the same line.
    record.setText(Field::success, "yes");
    EXPECT_EQ(choose("a\r\n\r\n[if <success>: P\r\n\r\n[if <tool>: T]]\r\n\r\nb\r\n", record), "a\r\n\r\nP\r\n\r\nb\r\n");
    // At the end of the text, without a line break.
    EXPECT_EQ(choose("a\r\n[if <tool>: t]", ProjectRecord()), "a\r\n");
}

TEST(Wording, LabelsAndPlaceholdersIgnoreCase)
{
    ProjectRecord record;
    record.setText(Field::Facts, "a\nb");
    EXPECT_EQ(
        choose("<P>[ONE &lt;Fact #&gt;: one | Several: two]</P>", record, LeftOutLines::Drop, PlaceholderForm::Html),
        "<P>two</P>");
}

TEST(Wording, AnOpeningInsideACharacterIsNone)
{
    // In UTF-8 the lead byte 0xC3 claims the "[" after it; in Windows-1252 it is a letter.
    ProjectRecord record;
    const std::string text = "\xC3[if <tool>: x]";
    EXPECT_EQ(choose(text, record), text);
    EXPECT_EQ(choose(text, record, LeftOutLines::Drop, PlaceholderForm::Text, CodePage::windows1252()), "\xC3");
}

TEST(Wording, DeepNestingStaysText)
{
    const std::string text = repeated("[if <tool>: ", 40) + "x" + std::string(40, ']');
    ProjectRecord record;
    EXPECT_EQ(choose(text, record), "");
    record.setText(Field::tool, "t");
    EXPECT_EQ(choose(text, record), repeated("[if <tool>: ", 8) + "x" + std::string(8, ']'));
}

TEST(Wording, ProblemsNameTheirLines)
{
    const std::vector<WordingProblem> problems =
        wordingProblems("a\r\n[one <fact #>: x | one: y | several: z]\n[if <tool>: \r[if <success>: s]\r\n",
                        PlaceholderForm::Text, CodePage::utf8());
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].kind, WordingProblem::Kind::DuplicateLabel);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[1].kind, WordingProblem::Kind::Unclosed);
    EXPECT_EQ(problems[1].line, 3);
    EXPECT_TRUE(
        wordingProblems("[if <tool>: [one <fact #>: a | none: b]]", PlaceholderForm::Text, CodePage::utf8()).empty());
}

} // namespace
} // namespace quillomat::test
