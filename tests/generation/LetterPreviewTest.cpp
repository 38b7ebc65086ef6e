/*
 * Checks where a letter preview marks its gaps and that its text agrees with the letters a run
 * writes. The table rows pass one small template each through previewLetter with a fixed record,
 * and shown turns text and marks into a single string, so a misplaced mark shows up as a plain
 * string difference. The shipped templates are then run through runGeneration into a temporary
 * folder, and each preview is compared with the written file, using the same record and code page.
 * A last test reads the letter descriptions out of the templates' README.
 */
#include "generation/LetterPreview.h"

#include "TestSupport.h"
#include "generation/Check.h"
#include "projectfile/ProjectFile.h"

#include <gtest/gtest.h>

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// The preview as text: CR LF as "\n", "{Field}" where a mark of a missing answer stands and
// "[[...]]" around a kept placeholder.
std::string shown(const LetterPreview& preview)
{
    std::string out;
    // Index of the next byte of preview.text to write. The lambda below advances it and never
    // moves it back, so the marks have to come in rising order of offset to land in the right
    // place.
    std::size_t at = 0;
    // Dropping "\r" here rather than from the text beforehand keeps the offsets of the marks
    // valid, because they count the CR bytes too.
    auto copy = [&](std::size_t to) {
        for (; at < to; ++at) {
            if (preview.text[at] != '\r')
                out += preview.text[at];
        }
    };
    // Two marks may share an offset: the second copy then has nothing to add and the names stand
    // side by side, as in "{Testimonials}{TestimonialAuthors}".
    for (const PreviewMark& mark : preview.marks) {
        copy(mark.offset);
        // This kind of mark must carry a field, as it is dereferenced without a check. The text at
        // the mark is not skipped: the blank answer of `tool` still follows its mark, giving "With
        // {tool} , done."
        if (mark.kind == PreviewMark::Kind::MissingAnswer) {
            out += "{" + std::string(fieldInfo(*mark.field).name) + "}";
        } else {
            // Copying up to the end of the mark moves `at` past the placeholder, so it is not
            // written a second time after the brackets.
            out += "[[";
            copy(mark.offset + mark.length);
            out += "]]";
        }
    }
    // Writes what follows the last mark, or the whole text when there are no marks.
    copy(preview.text.size());
    return out;
}

// `expected` is in the notation of shown, not the raw bytes of the letter. Both views point at
// string literals, which outlive the tests.
struct MarkCase
{
    const char* name;
    TemplateKind kind;
    std::string_view templateText;
    std::string_view expected;
};

// The instantiation below has no name generator, so the tests are merely numbered; this puts the
// row's name into the failure message.
void PrintTo(const MarkCase& row, std::ostream* os)
{
    *os << row.name;
}

class PreviewMarksTest : public ::testing::TestWithParam<MarkCase>
{
};

TEST_P(PreviewMarksTest, MarksWhereAnswersAreMissingAndPlaceholdersKept)
{
    // The rows depend on what is set here and on what is left out: Product, Discoveries, the
    // testimonials and the bonuses stay empty and give the gaps, while Facts has two items, so
    // number 3 is past its end.
    ProjectRecord record;
    record.setText(Field::Topic, "golf");
    record.setText(Field::tool, " ");
    record.setText(Field::Facts, "one\r\ntwo");
    const LetterPreview preview = previewLetter(GetParam().templateText, GetParam().kind, record, CodePage::utf8());
    EXPECT_EQ(shown(preview), GetParam().expected);
}

// In the first row "golf" and "two" come from the record, Product is empty and leaves a mark
// without text, and fact 3 of a list of two stays in the letter as a kept placeholder.
INSTANTIATE_TEST_SUITE_P(
    Letters, PreviewMarksTest,
    ::testing::Values(MarkCase{"HtmlAnswerMissingAndNumberPastTheList", TemplateKind::Html,
                               "<p>&lt;activity&gt; with &lt;product&gt;: &lt;fact 2&gt;, &lt;fact 3&gt;</p>\r\n",
                               "<p>golf with {Product}: two, [[&lt;fact 3&gt;]]</p>\n"},
                      MarkCase{"BlanksAreNoAnswerAndStayInTheLetter", TemplateKind::Text, "With <tool>, done.\r\n",
                               "With {tool} , done.\n"},
                      MarkCase{"OtherFormIsKept", TemplateKind::Text, "&lt;product&gt; and <activity>\r\n",
                               "[[&lt;product&gt;]] and golf\n"},
                      // With a few bytes more where the product goes, the line would break before "and".
                      MarkCase{"WrappedWhereTheLetterIsWrapped", TemplateKind::Text,
                               "About <activity> the one sentence that runs to sixty-four <product>columns and on.\r\n",
                               "About golf the one sentence that runs to sixty-four {Product}columns and \non.\n"},
                      // A placeholder alone on its line: the mark stays on that line, not on the next paragraph.
                      MarkCase{"AloneOnItsLineBetweenParagraphs", TemplateKind::Text,
                               "About <activity>.\r\n\r\n<product>\r\n\r\nThe end.\r\n",
                               "About golf.\n\n{Product}\n\nThe end.\n"},
                      MarkCase{"AloneOnItsLineAfterAParagraph", TemplateKind::Text,
                               "About <activity>.\r\n<product>\r\nThe end.\r\n", "About golf.\n{Product}\nThe end.\n"},
                      MarkCase{"AnswerOnTheDroppedLastLine", TemplateKind::Text, "About <activity>\r\n<product>\r\n",
                               "About golf\n{Product}"},
                      // An empty list is marked where its items would stand, after their introduction.
                      MarkCase{"EmptyListAfterItsIntroduction", TemplateKind::Text,
                               "You will discover:\r\n* <discovery #>\r\n\r\nThe end.\r\n",
                               "You will discover:\n{Discoveries}\nThe end.\n"},
                      MarkCase{"EmptyListInHtml", TemplateKind::Html,
                               "<p>You will discover:</p>\r\n<ul>\r\n<li>&lt;discovery #..3&gt;</li>\r\n</ul>\r\n",
                               "<p>You will discover:</p>\n<ul>\n{Discoveries}</ul>\n"},
                      MarkCase{"EmptyListsOfOneLine", TemplateKind::Text,
                               "Readers say:\r\n\"<testimonial quote #>\" -- <testimonial name #>\r\n",
                               "Readers say:\n{Testimonials}{TestimonialAuthors}"},
                      MarkCase{"ListWithItemsIsNoGap", TemplateKind::Text, "Facts:\r\n* <fact #>\r\n",
                               "Facts:\n* one\n* two\n"},
                      // No gap where the wording leaves the empty list out, or where the items
                      // follow other items of the same form.
                      MarkCase{"DroppedByItsPresenceForm", TemplateKind::Text,
                               "[if <discovery #>: You will discover:\r\n* <discovery #>\r\n]The end.\r\n",
                               "The end.\n"},
                      MarkCase{"DroppedByItsCountForm", TemplateKind::Text,
                               "[none <correction #>: Nothing to correct. | several: * <correction #>]\r\n",
                               "Nothing to correct.\n"},
                      MarkCase{"AfterFixedItems", TemplateKind::Text,
                               "* <bonus 1>\r\n* <bonus #>: <bonus # description>\r\n", "* {bonus_1}\n"}));

// Whatever the answers, the preview is the letter the run writes, for every shipped template.
TEST(PreviewShipped, EqualsTheWrittenLettersOfAnIncompleteProject)
{
    ProjectRecord record;
    loadProject(fs::path(QUILLOMAT_SOURCE_DIR) / "examples" / "sourdough.prj", record);
    // Emptied after the load, so that a complete example project becomes one with gaps.
    for (const Field field : {Field::Product, Field::guarantee, Field::webpage, Field::success})
        record.setText(field, "");
    // A list with a single item: a discovery numbered 2 or higher finds nothing to fill it.
    record.setText(Field::Discoveries, "Only one");
    TempDir out;
    RunSettings settings;
    settings.templateFolder = fs::path(QUILLOMAT_SOURCE_DIR) / "Templates";
    settings.outputFolder = out.path();
    settings.templates = templateList(true, true);
    RunObserver observer;
    // An assertion that stops the test, since the loop below reads a written letter for each entry
    // of the same template list.
    ASSERT_EQ(runGeneration(record, settings, observer, CodePage::utf8()).lettersWritten, 100);

    // Equal texts alone would also pass if no mark were ever set, so the marks of missing answers
    // are counted over all letters as well.
    int missing = 0;
    for (const TemplateEntry& entry : templateList(true, true)) {
        // The preview gets the raw bytes of the same template file that the run read, so any
        // difference comes from the filling and wrapping.
        const LetterPreview preview =
            previewLetter(readBytes(settings.templateFolder / entry.fileName()), entry.kind, record, CodePage::utf8());
        ASSERT_EQ(preview.text, readBytes(out / entry.fileName())) << entry.fileName();
        for (const PreviewMark& mark : preview.marks)
            missing += mark.kind == PreviewMark::Kind::MissingAnswer;
    }
    EXPECT_GT(missing, 100);
}

TEST(PreviewShipped, AnglesOfTheLetters)
{
    // Maps the number of a letter to its description.
    const std::map<int, std::string> angles =
        letterAngles(readBytes(fs::path(QUILLOMAT_SOURCE_DIR) / "Templates" / "README.md"));
    ASSERT_EQ(angles.size(), 50u);
    EXPECT_EQ(angles.at(2), "short launch email");
    // The map is sorted by number, so its last entry should be that of letter 50; `at` throws if
    // there is no such number, which also fails the test.
    EXPECT_EQ(angles.at(50), angles.rbegin()->second);
}

} // namespace
} // namespace quillomat::test
