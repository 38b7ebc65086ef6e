// The words for what the core reports as data: file errors, failed saves and refused answers.

#include "messages/Messages.h"

#include "TestSupport.h"
#include "messages/CheckMessages.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

using namespace quillomat;

namespace {

using Kind = FileError::Kind;
using Role = FileError::Role;

// The generic category reads the number as a POSIX errno value on every platform. The system
// category would take it for a Win32 error code on Windows, and the words would no longer match.
std::error_code errnoCode(int value)
{
    return {value, std::generic_category()};
}

// One row of the table: kind, role and error go into the FileError, and text is the whole sentence
// expected back. The file path is the same for all rows, so a difference in wording can only come
// from these three.
struct FileErrorCase
{
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    Kind kind;
    Role role;
    int error;
    std::string text;
};

class FileErrorWords : public testing::TestWithParam<FileErrorCase>
{
};

TEST_P(FileErrorWords, NameTheFileAndTheReason)
{
    const FileErrorCase& c = GetParam();
    const FileError error(c.kind, "/data/golf/p.prj", errnoCode(c.error), c.role);
    EXPECT_EQ(fileErrorText(error), c.text);
}

// The rows pin how kind, role and errno together choose the words. EACCES reads "File access
// denied" when a file is opened but "Permission denied" when one is created. NotWritable says
// "Cannot create" for a letter and "Cannot replace" for a project, and CannotWrite becomes a
// stream error only for a letter. For TooLarge the errno selects the explanation: EFBIG for
// placeholders filled repeatedly, EOVERFLOW for long answers, ENOMEM for lack of memory. The
// number of EISDIR is spliced in from the macro, so the row does not depend on a platform's value.
INSTANTIATE_TEST_SUITE_P(
    Messages, FileErrorWords,
    testing::Values(FileErrorCase{"TemplateMissing", Kind::CannotOpen, Role::Template, ENOENT,
                                  "Cannot open file \"/data/golf/p.prj\". No such file or directory"},
                    FileErrorCase{"ProjectAccessDenied", Kind::CannotOpen, Role::Project, EACCES,
                                  "Cannot open file \"/data/golf/p.prj\". File access denied"},
                    FileErrorCase{"ProjectIsAFolder", Kind::CannotOpen, Role::Project, EISDIR,
                                  "Cannot open file \"/data/golf/p.prj\". I/O error " + std::to_string(EISDIR) +
                                      ": Is a directory"},
                    FileErrorCase{"LetterNotCreated", Kind::CannotCreate, Role::Letter, EACCES,
                                  "Cannot create file \"/data/golf/p.prj\". Permission denied"},
                    FileErrorCase{"LetterNotReplaced", Kind::NotWritable, Role::Letter, EROFS,
                                  "Cannot create file \"/data/golf/p.prj\". Read-only file system"},
                    FileErrorCase{"LetterOnAFullDisk", Kind::CannotWrite, Role::Letter, ENOSPC,
                                  "Stream write error in file \"/data/golf/p.prj\". No space left on device"},
                    FileErrorCase{"FileOnAFullDisk", Kind::CannotWrite, Role::File, ENOSPC,
                                  "Cannot write file \"/data/golf/p.prj\". No space left on device"},
                    FileErrorCase{"FileNotReplaced", Kind::NotWritable, Role::Project, EPERM,
                                  "Cannot replace file \"/data/golf/p.prj\". Operation not permitted"},
                    FileErrorCase{"TooLarge", Kind::TooLarge, Role::Template, EFBIG,
                                  "The letter of template \"/data/golf/p.prj\" would grow past 64 MB: the answers name "
                                  "placeholders that are filled again and again. No letter was written for it"},
                    FileErrorCase{"TooLong", Kind::TooLarge, Role::Template, EOVERFLOW,
                                  "The letter of template \"/data/golf/p.prj\" would grow past 64 MB: the answers "
                                  "and lists it shows are too long. No letter was written for it"},
                    FileErrorCase{"NoMemory", Kind::TooLarge, Role::Template, ENOMEM,
                                  "The letter of template \"/data/golf/p.prj\" would grow past 64 MB: there is not "
                                  "enough memory to fill it. No letter was written for it"}),
    [](const testing::TestParamInfo<FileErrorCase>& info) { return std::string(info.param.name); });

TEST(Messages, NoProjectSaysWhatTheFileHolds)
{
    // The reasons are the project file's own error codes; any code's words follow "it holds".
    const FileError error(Kind::NotAProject, "list.txt", std::make_error_code(std::errc::invalid_argument),
                          Role::Project);
    // The reason is taken from the code itself because the standard library's wording for it
    // differs between implementations; only the frame around it is pinned.
    EXPECT_EQ(fileErrorText(error), "\"list.txt\" is not a project file: it holds " + error.code().message());
}

// A path handed to the warning and the file name that the warning should show for it.
struct WarningCase
{
    std::string path;
    std::string name;
};

TEST(Messages, WarningTextNamesTheFileAsItIs)
{
    // Only the part after the last separator is shown, with its spaces, capitals and extension
    // kept: "/some/folder/My golf-2.prj" gives "My golf-2.prj". A path without a folder is shown
    // whole.
    std::vector<WarningCase> cases{WarningCase{"/some/folder/My golf-2.prj", "My golf-2.prj"},
                                   WarningCase{"relative.Prj", "relative.Prj"}};
#if QUILLOMAT_POSIX_FAULTS
    // The two UTF-8 bytes of the accented letter have to come through unchanged.
    cases.push_back(WarningCase{"caf\xC3\xA9.prj", "caf\xC3\xA9.prj"});
#else
    // The backslash is tried as a separator only in this branch, since on POSIX it is an ordinary
    // character in a file name.
    cases.push_back(WarningCase{"C:\\golf\\Letters.prj", "Letters.prj"});
#endif
    for (const WarningCase& c : cases) {
        // The lines of this text are broken by a lone carriage return, some of them after a space.
        // The comparison is exact, so a line feed or a trimmed space would fail it.
        EXPECT_EQ(writeWarningText(c.path),
                  "The program is unable to write to the " + c.name +
                      " file. \rPlease check to see whether this file is available. In order for \rthis software to "
                      "work properly, this file's attributes must \rbe set to Archive and it must not be used by any "
                      "other programs.");
    }
}

TEST(Messages, SaveFailureFitsTheCause)
{
    // What failed and why, and the warning the window and quillomat-cli show for it.
    const std::vector<std::tuple<Kind, int, std::string>> cases = {
#ifdef _WIN32
        {Kind::NotWritable, EACCES,
         writeWarningText("p.prj") + "\rCannot replace file \"/data/golf/p.prj\". Permission denied."},
#else
        // The advice about Windows file attributes only where it applies.
        {Kind::NotWritable, EACCES, "Cannot replace file \"/data/golf/p.prj\". Permission denied."},
#endif
        {Kind::CannotCreate, ENOENT,
         "Cannot save file \"/data/golf/p.prj\". The folder \"/data/golf\" does not exist."},
        {Kind::CannotCreate, EACCES,
         "Cannot save file \"/data/golf/p.prj\". No file can be created in the folder \"/data/golf\": Permission "
         "denied."},
        {Kind::CannotWrite, ENOSPC, "Cannot save file \"/data/golf/p.prj\". No space left on device."},
    };
    // Each row fails on the same project path, so the folder in the CannotCreate texts is that
    // path's parent, "/data/golf". ENOENT there means that the folder is absent, while EACCES
    // means that it refuses new files. On Windows the NotWritable row expects the general warning
    // first, with the bare name "p.prj", then a carriage return and the specific reason.
    for (const auto& [kind, error, text] : cases) {
        EXPECT_EQ(saveFailureText(FileError(kind, "/data/golf/p.prj", errnoCode(error), Role::Project)), text);
    }
}

TEST(Messages, RunThatCannotMakeItsFolderNamesItAndTheReason)
{
    // The values are the outcome, the folder, the number of letters written and the error. The
    // error's words appear only in the text for the failed folder.
    RunResult result{RunOutcome::FolderNotCreated, "/data/golf letters", 0, errnoCode(ENOTDIR)};
    EXPECT_EQ(runOutcomeText(result),
              "Output directory could not be created! \"/data/golf letters\": Not a directory.");
    // Replacing the whole result also clears the error left from the failed run, so the success
    // texts are built from a result without one.
    result = {RunOutcome::Produced, "/data/golf letters", 100, {}};
    EXPECT_EQ(runOutcomeText(result), "The sales letters have been successfully produced!");
    EXPECT_EQ(writtenLettersText(result), "100 letters written to \"/data/golf letters\".");
    // Only the count changes here, which shows that 1 alone switches "letters" to "letter".
    result.lettersWritten = 1;
    EXPECT_EQ(writtenLettersText(result), "1 letter written to \"/data/golf letters\".");
}

TEST(Messages, RefusedAnswerNamesTheQuestionAndItsPage)
{
    // The question and the page title are spelled out, but the problem's words come from
    // answerProblemText. Rewording a problem therefore leaves this test valid, while changing the
    // sentence around it does not.
    EXPECT_EQ(refusedAnswerText(Field::Bonuses, AnswerProblem::LineBreakCodeInList),
              "The answer to \"What other bonuses are you offering?\" on the page \"Methods\" " +
                  answerProblemText(AnswerProblem::LineBreakCodeInList) + ". The change was undone.");
    // The folder field's question ends in a colon, which the quotes leave out.
    EXPECT_EQ(refusedAnswerText(Field::OutputDirectory, AnswerProblem::EndOfFileMark),
              "The answer to \"Choose where to place your files\" on the page \"Welcome\" " +
                  answerProblemText(AnswerProblem::EndOfFileMark) + ". The change was undone.");
}

TEST(Messages, BrokenWordingFormNamesTemplateLineAndEffect)
{
    Finding finding{FindingKind::MalformedForm};
    // The number and the kind together give the file name "Template12.txt", and the line set next
    // follows it after a colon.
    finding.letter = TemplateEntry{12, TemplateKind::Text};
    finding.line = 7;
    finding.formProblem = WordingProblem::Kind::Unclosed;
    EXPECT_EQ(findingText(finding), "Template12.txt:7: this \"[\" opens a wording form that has no \"]\": the letter "
                                    "shows it as written from there on.");
    // The same finding is reused with another problem, so the place at the front must stay the
    // same while the explanation changes.
    finding.formProblem = WordingProblem::Kind::DuplicateLabel;
    EXPECT_EQ(findingText(finding),
              "Template12.txt:7: this alternative repeats a label of its form: it is never written.");
    // The group follows from the finding's kind: a malformed form is listed with the placeholder
    // findings.
    EXPECT_EQ(findingGroup(finding), FindingGroup::Placeholders);
}

TEST(Messages, ItemStopsSayWhereLinesGoOnAndShowTheItemsWithout)
{
    Finding finding{FindingKind::AnswerFit, Field::Discoveries};
    finding.fit = AnswerFitProblem::ItemStops;
    // The count of items with a stop equals the four items of the answer below, which is why the
    // text can say "every item". The two place counts become "7 of the 9 lines", with
    // placesAgainst first.
    finding.withStop = 4;
    finding.places = 9;
    finding.placesAgainst = 7;
    // This is the answer as it would read after the fix, without the stops. The suggestion quotes
    // its first three items and counts the others, so four items give "and 1 more".
    finding.fixedAnswer = "one\r\ntwo\r\nthree\r\nfour";
    EXPECT_EQ(findingText(finding), "Discoveries (Benefits): every item ends in a full stop, but in 7 of the 9 lines "
                                    "that show an item the sentence goes on after it.");
    EXPECT_EQ(findingFixText(finding),
              "Suggested fix: drop the items' full stops: \"one\", \"two\", \"three\" and 1 more.");
}

TEST(NumberList, RunsOfThreeOrMoreBecomeRanges)
{
    // No numbers give an empty text, not a placeholder word.
    EXPECT_EQ(numberList({}), "");
    EXPECT_EQ(numberList({4}), "4");
    EXPECT_EQ(numberList({5, 11}), "5, 11");
    // A run needs three numbers to be shortened: 1, 2, 3 becomes "1-3", while the pair 5, 6 stays
    // written out.
    EXPECT_EQ(numberList({1, 2, 3, 5, 6, 9}), "1-3, 5, 6, 9");
}

} // namespace
