/*
 * Checks how a ProjectSession ties a record to a project file on disk: saving, opening, starting
 * afresh and settling unsaved changes. A test queues replies in a ScriptedPrompts, drives the
 * session with a ProjectRecord that the test itself owns, then compares the log of prompts, the
 * session's state and often the file read back with loadProject. Replies are taken from the front,
 * so they must be queued before the command runs and in the order it asks. A question or dialog
 * with no reply queued fails the test, so leaving a queue empty asserts that nothing of that kind
 * is asked. Tables of cases cover the file extension, refused commands and the choices for unsaved
 * changes.
 */
#include "projectfile/ProjectSession.h"

#include "TestSupport.h"
#include "platform/FileError.h"
#include "projectfile/ProjectFile.h"

#include <cerrno>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quillomat {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Answers the commands' questions and dialogs from queues and notes everything shown.
class ScriptedPrompts : public SessionPrompts
{
public:
    struct Shown
    {
        std::string what;    // "open", "save", "warning", "unsaved" or "replace"
        std::string command; // for a question about unsaved changes: the command that asks it
        std::string text;    // the offered file name, the current file, or for a warning "path: reason"
    };

    // Taken by confirmReplace through nextAnswer; true lets the file be replaced, false refuses.
    std::deque<bool> answers; // replace questions
    // The open and the save dialog draw from this one queue, so a test showing both must queue
    // their replies in dialog order. An entry of nullopt plays the user cancelling the dialog.
    std::deque<std::optional<fs::path>> files;
    std::deque<UnsavedChoice> unsavedChoices;
    // Grows over the life of the object, across commands. A test interested in one command clears
    // it beforehand or looks at back().
    std::vector<Shown> shown;

    UnsavedChoice askToSaveChanges(SessionCommand command, const fs::path& currentFile) override
    {
        // Logged before the reply is looked up, so an unexpected question still appears in the
        // log.
        shown.push_back({"unsaved", nameOf(command), currentFile.string()});
        if (unsavedChoices.empty()) {
            // ADD_FAILURE marks the test failed but does not leave the function, so a value is
            // still needed. Cancel stops the command instead of letting it drop or save the
            // record.
            ADD_FAILURE() << "unexpected question about unsaved changes";
            return UnsavedChoice::Cancel;
        }
        // Copied out because pop_front destroys the element that front refers to.
        const UnsavedChoice choice = unsavedChoices.front();
        unsavedChoices.pop_front();
        return choice;
    }

    bool confirmReplace(const fs::path& path) override
    {
        shown.push_back({"replace", {}, path.string()});
        return nextAnswer(path.string());
    }

    // Reduces the log to the kinds of prompt, so a test can check their number and order in one
    // comparison, such as {"save", "replace", "save"}.
    std::vector<std::string> whats() const
    {
        std::vector<std::string> result;
        for (const auto& box : shown)
            result.push_back(box.what);
        return result;
    }

    std::optional<fs::path> chooseFileToOpen(const fs::path& lastChosen) override { return choose("open", lastChosen); }

    std::optional<fs::path> chooseFileToSave(const fs::path& lastChosen) override { return choose("save", lastChosen); }

    void saveFailed(const FileError& error) override
    {
        // Builds the "path: reason" text from the error's own path and code, so a test can compare
        // it with a text made from the path it chose and the code it expects.
        shown.push_back({"warning", {}, error.path().string() + ": " + systemErrorText(error.code())});
        failures.push_back(error);
    }

    // The errors themselves, kept beside the logged text so that tests can check the kind, which
    // the text does not carry.
    std::vector<FileError> failures;

private:
    bool nextAnswer(std::string_view text)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            // Refusal is the fallback, so an unscripted question does not replace a file.
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    static std::string nameOf(SessionCommand command)
    {
        // With no default label, compilers that warn about unhandled enumerators point here when a
        // command is added. The return after the switch serves values outside the enumeration.
        switch (command) {
        case SessionCommand::NewProject:
            return "New Project";
        case SessionCommand::OpenProject:
            return "Open Project";
        case SessionCommand::Quit:
            return "Quit";
        }
        return {};
    }

    std::optional<fs::path> choose(const std::string& what, const fs::path& lastChosen)
    {
        // Records what the session offers as the starting name, which is how tests see what it
        // remembers from earlier dialogs. An empty path is logged as an empty text.
        shown.push_back({what, {}, lastChosen.string()});
        if (files.empty()) {
            ADD_FAILURE() << "unexpected " << what << " dialog";
            return std::nullopt;
        }
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

// A folder where a project file is expected: it exists but cannot be read as a file.
template <typename Command> void expectUnreadable(Command command)
{
    // The line after command() runs only when nothing was thrown. An exception of another type is
    // not caught here and goes on to GoogleTest, which by default reports it as a failure.
    try {
        command();
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::CannotOpen);
        EXPECT_EQ(error.role(), FileError::Role::Project);
        EXPECT_EQ(error.code(), test::folderAsFileError());
    }
}

// Fills a flag, plain texts and a text of several CRLF lines, so that a comparison after saving
// and loading covers both kinds of field. Tests depend on details: Topic is "golf", so setting
// "tennis" makes a change, and CheckBox1 is not set here, so setting it makes one too.
ProjectRecord answeredRecord()
{
    ProjectRecord record;
    record.setFlag(Field::CheckBox3, true);
    record.setText(Field::OutputDirectory, "Letters");
    record.setText(Field::Topic, "golf");
    record.setText(Field::Bonuses, "Putting guide\r\nSwing video\r\n");
    return record;
}

struct ExtensionCase
{
    std::string chosen;
    std::string saved;
};

class ProjectExtension : public testing::TestWithParam<ExtensionCase>
{
};

// Only the end of the file name counts, in whatever case, and the extension is added, never
// swapped: "golf.txt" becomes "golf.txt.prj" and "golf." becomes "golf..prj". A folder called
// "old.prj" does not count for the file in it. The name ".prj" already ends in the extension and
// stays, although std::filesystem::path::extension() returns an empty path for it.
TEST_P(ProjectExtension, AppendsPrjUnlessTheFileNameEndsInIt)
{
    EXPECT_EQ(withProjectExtension(GetParam().chosen).string(), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Names, ProjectExtension,
                         testing::Values(ExtensionCase{"golf", "golf.prj"}, ExtensionCase{"golf.prj", "golf.prj"},
                                         ExtensionCase{"golf.PRJ", "golf.PRJ"}, ExtensionCase{"golf.Prj", "golf.Prj"},
                                         ExtensionCase{"golf.txt", "golf.txt.prj"},
                                         ExtensionCase{"golf.prj.bak", "golf.prj.bak.prj"},
                                         ExtensionCase{"golf.", "golf..prj"}, ExtensionCase{"golf.pr", "golf.pr.prj"},
                                         ExtensionCase{"old.prj/golf", "old.prj/golf.prj"},
                                         ExtensionCase{"/home/u/a.b/golf", "/home/u/a.b/golf.prj"},
                                         ExtensionCase{".prj", ".prj"}));

TEST(ProjectSession, StartsUntitled)
{
    const ProjectSession session;
    EXPECT_TRUE(session.untitled());
    EXPECT_TRUE(session.currentFile().empty());
}

TEST(ProjectSession, SaveWhileUntitledAsksForANameAndAppendsTheExtension)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    prompts.files.push_back(dir / "golf");
    const ProjectRecord record = answeredRecord();

    ASSERT_TRUE(session.save(record, prompts));

    // An assertion that ends the test, because the lines below index shown[0].
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].what, "save");
    EXPECT_EQ(prompts.shown[0].text, "") << "nothing is offered the first time";
    EXPECT_TRUE(fs::exists(dir / "golf.prj"));
    // Guards against the extension reaching the session's file name but not the file actually
    // written.
    EXPECT_FALSE(fs::exists(dir / "golf"));
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_FALSE(session.untitled());

    ProjectRecord loaded;
    // Reads through the free function, not the session, so the check depends on the bytes on disk
    // and not on what the session remembers.
    loadProject(dir / "golf.prj", loaded);
    EXPECT_EQ(loaded, record);
}

TEST(ProjectSession, LaterSaveWritesTheSameFileWithoutADialog)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    // The upper-case extension must survive as typed. One reply is queued and saveAs uses it up,
    // so a dialog in the later save would fail the test.
    prompts.files.push_back(dir / "golf.PRJ");
    ProjectRecord record = answeredRecord();
    ASSERT_TRUE(session.saveAs(record, prompts));
    EXPECT_EQ(session.currentFile(), dir / "golf.PRJ");

    record.setText(Field::Topic, "tennis");
    ASSERT_TRUE(session.save(record, prompts));

    EXPECT_EQ(prompts.shown.size(), 1u) << "only the first save showed a dialog";
    ProjectRecord loaded;
    loadProject(dir / "golf.PRJ", loaded);
    EXPECT_EQ(loaded.text(Field::Topic), "tennis");
    EXPECT_FALSE(session.untitled());
    EXPECT_EQ(session.currentFile().filename(), "golf.PRJ");
}

TEST(ProjectSession, EachDialogOffersItsOwnLastChoice)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    const ProjectRecord record = answeredRecord();

    // The session is offered nothing, then "first" as typed, although the file written was
    // "first.prj". The remembered choice and the current file are thus two separate values.
    prompts.files = {dir / "first", dir / "second.prj"};
    ASSERT_TRUE(session.saveAs(record, prompts));
    ASSERT_TRUE(session.saveAs(record, prompts));
    // openProject overwrites the record it is given, so it gets a copy. The copy equals what was
    // last saved, which keeps the unsaved-changes question away and the log at three entries.
    ProjectRecord opened = record;
    prompts.files = {dir / "first.prj"};
    ASSERT_TRUE(session.openProject(opened, prompts));

    ASSERT_EQ(prompts.shown.size(), 3u);
    EXPECT_EQ(prompts.shown[0].text, "");
    EXPECT_EQ(prompts.shown[1].text, (dir / "first").string()) << "the name as chosen, before .prj was added";
    EXPECT_EQ(prompts.shown[2].what, "open");
    EXPECT_EQ(prompts.shown[2].text, "") << "the open dialog keeps its own last choice";
}

TEST(ProjectSession, OpenLoadsTheFileAndNamesItInTheCaption)
{
    const TempDir dir;
    const ProjectRecord saved = answeredRecord();
    // Written without the session, so what openProject later reports must come from the file.
    ASSERT_EQ(saveProject(dir / "golf.prj", saved), SaveResult::Written);

    ProjectSession session;
    ScriptedPrompts prompts;
    prompts.files = {dir / "golf.prj"};
    // A default record in a new session counts as unmodified, which is why openProject goes
    // straight to the dialog.
    ProjectRecord record;
    ASSERT_TRUE(session.openProject(record, prompts));

    EXPECT_EQ(record, saved);
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_FALSE(session.untitled());
    // Nothing unsaved: no question before the dialog.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].what, "open");

    // The open dialog offers the file chosen last time.
    prompts.files = {std::nullopt};
    // A cancelled dialog makes openProject return false. The record still equals the file just
    // opened, so again no question comes before it.
    EXPECT_FALSE(session.openProject(record, prompts));
    EXPECT_EQ(prompts.shown.back().text, (dir / "golf.prj").string());
}

TEST(ProjectSession, NewProjectResetsTheRecordAndTheCaption)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    ProjectRecord record = answeredRecord();
    prompts.files = {dir / "golf"};
    ASSERT_TRUE(session.saveAs(record, prompts));

    // Drops the entry of the saveAs above, so that the check for an empty log speaks of newProject
    // alone.
    prompts.shown.clear();
    ASSERT_TRUE(session.newProject(record, prompts));

    EXPECT_EQ(record, ProjectRecord());
    EXPECT_TRUE(session.untitled());
    EXPECT_TRUE(session.currentFile().empty());
    EXPECT_TRUE(session.untitled());
    EXPECT_TRUE(prompts.shown.empty()) << "nothing was unsaved, so nothing was asked";

    // The next Save asks for a name again.
    prompts.files = {std::nullopt};
    EXPECT_FALSE(session.save(record, prompts));
    EXPECT_EQ(prompts.shown.back().what, "save");
}

// No to a question or Cancel in a dialog leaves the record, the file and the caption alone.
struct Refusal
{
    // Becomes part of the test's name through the function at the end of the table, so it must be
    // unique and hold only letters, digits or underscores.
    const char* name;
    std::vector<UnsavedChoice> unsaved;
    std::vector<bool> answers;
    // Relative names, which the test joins to its own TempDir, since that folder does not exist
    // yet when the table is built. An entry of nullopt stays a cancelled dialog.
    std::vector<std::optional<fs::path>> files;
    // A plain function pointer, so the lambdas in the table must not capture; they get the
    // session, record and prompts as arguments.
    bool (*command)(ProjectSession&, ProjectRecord&, SessionPrompts&);
    std::vector<std::string> shown; // what was shown, in order
};

class RefusedCommand : public testing::TestWithParam<Refusal>
{
};

TEST_P(RefusedCommand, ChangesNothing)
{
    const TempDir dir;
    ProjectSession session;
    // Prompts of its own for the preparing save, so the log checked later holds only what the
    // refused command showed.
    ScriptedPrompts setup;
    ProjectRecord record = answeredRecord();
    setup.files = {dir / "golf"};
    ASSERT_TRUE(session.saveAs(record, setup));
    // Makes record and file differ: New and Open now have a reason to ask, and the old topic on
    // disk can show that nothing was written.
    record.setText(Field::Topic, "changed since the save");
    const ProjectRecord before = record;

    ScriptedPrompts prompts;
    prompts.unsavedChoices.assign(GetParam().unsaved.begin(), GetParam().unsaved.end());
    prompts.answers.assign(GetParam().answers.begin(), GetParam().answers.end());
    for (const auto& file : GetParam().files)
        prompts.files.push_back(file ? std::optional(dir / *file) : std::nullopt);
    EXPECT_FALSE(GetParam().command(session, record, prompts));

    EXPECT_EQ(record, before);
    // A refused command must not take the current answers as saved, or a later New or Open would
    // drop them without asking.
    EXPECT_TRUE(session.modified(record));
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_FALSE(session.untitled());
    EXPECT_EQ(prompts.whats(), GetParam().shown);
    ProjectRecord onDisk;
    loadProject(dir / "golf.prj", onDisk);
    // The file still has the topic from the preparing save, not the changed one in the record.
    EXPECT_EQ(onDisk.text(Field::Topic), "golf");
}

// Save As has no unsaved-changes question in its rows; New and Open start with it. In the last row
// "golf.prj" already exists from the preparing save, so choosing it asks about replacing even
// though it is the session's current file. The answer false brings the dialog back, and nullopt
// then ends the command, giving "save", "replace", "save".
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedCommand,
    testing::Values(Refusal{"NewCancelled",
                            {UnsavedChoice::Cancel},
                            {},
                            {},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.newProject(r, p); },
                            {"unsaved"}},
                    Refusal{"OpenCancelled",
                            {UnsavedChoice::Cancel},
                            {},
                            {},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.openProject(r, p); },
                            {"unsaved"}},
                    Refusal{"OpenDiscardedThenDialogCancelled",
                            {UnsavedChoice::Discard},
                            {},
                            {std::nullopt},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.openProject(r, p); },
                            {"unsaved", "open"}},
                    Refusal{"SaveAsCancelled",
                            {},
                            {},
                            {std::nullopt},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.saveAs(r, p); },
                            {"save"}},
                    Refusal{"SaveAsReplaceRefusedThenCancelled",
                            {},
                            {false},
                            {fs::path("golf.prj"), std::nullopt},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.saveAs(r, p); },
                            {"save", "replace", "save"}}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(ProjectSession, SaveAsWhoseWriteFailsKeepsTheOldFileAndTheUnsavedState)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    ProjectRecord record = answeredRecord();
    prompts.files = {dir / "golf"};
    ASSERT_TRUE(session.saveAs(record, prompts));
    record.setText(Field::Topic, "tennis");

    // The parent folder does not exist, so creating the file fails. The target does not exist
    // either, so no replace question comes up and none is scripted.
    const fs::path target = dir / "missing folder" / "tennis.prj";
    prompts.files = {target};
    EXPECT_FALSE(session.saveAs(record, prompts));

    // Looks at the last entry because the log also holds the dialogs of both saves.
    EXPECT_EQ(prompts.shown.back().what, "warning");
    EXPECT_EQ(prompts.shown.back().text, target.string() + ": " + systemErrorText(test::missingFolderError()));
    ASSERT_EQ(prompts.failures.size(), 1u);
    EXPECT_EQ(prompts.failures[0].kind(), FileError::Kind::CannotCreate);
    // The session may move to the new name only after a successful write; otherwise the next plain
    // save would aim at a file that was never made.
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_FALSE(session.untitled());
    EXPECT_TRUE(session.modified(record));
    // Saving must not create missing folders along the way.
    EXPECT_FALSE(fs::exists(dir / "missing folder"));
}

TEST(ProjectSession, SaveAsWhoseWriteFailsWhileUntitledStaysUntitled)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    const ProjectRecord record = answeredRecord();
    // Here save is the command, and being untitled it goes through the same dialog and failure
    // report as saveAs.
    prompts.files = {dir / "missing folder" / "golf.prj"};

    EXPECT_FALSE(session.save(record, prompts));

    EXPECT_EQ(prompts.whats(), (std::vector<std::string>{"save", "warning"}));
    EXPECT_TRUE(session.untitled());
    EXPECT_EQ(session.currentFile(), fs::path());
    EXPECT_TRUE(session.modified(record));
}

TEST(ProjectSession, SaveAsAsksBeforeReplacingAnExistingFile)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    // The existing file holds a default record, so reading back the answered one at the end proves
    // it was replaced.
    ASSERT_EQ(saveProject(dir / "other.prj", ProjectRecord()), SaveResult::Written);
    const ProjectRecord record = answeredRecord();

    // No offers the dialog again, with the name chosen; the extension is added before asking.
    prompts.files = {dir / "other", dir / "other"};
    prompts.answers = {false, true};
    ASSERT_TRUE(session.saveAs(record, prompts));

    EXPECT_EQ(prompts.whats(), (std::vector<std::string>{"save", "replace", "save", "replace"}));
    // The question names the file that would be overwritten, "other.prj", while the dialog shown
    // again offers the typed "other". Checking for an existing file before adding the extension
    // would miss this one.
    EXPECT_EQ(prompts.shown[1].text, (dir / "other.prj").string());
    EXPECT_EQ(prompts.shown[2].text, (dir / "other").string());
    ProjectRecord loaded;
    loadProject(dir / "other.prj", loaded);
    EXPECT_EQ(loaded, record);
    EXPECT_FALSE(session.untitled());
    EXPECT_EQ(session.currentFile().filename(), "other.prj");
}

// The modified state follows from comparing contents, not from a flag set on each edit: setting
// Topic to "golf" and back to "" leaves nothing to save. A save or an open moves the point of
// comparison.
TEST(ProjectSession, KnowsWhenTheAnswersDifferFromTheLastSaveOrOpen)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    ProjectRecord record;
    EXPECT_FALSE(session.modified(record)) << "a fresh project has nothing to save";

    record.setText(Field::Topic, "golf");
    EXPECT_TRUE(session.modified(record));
    record.setText(Field::Topic, "");
    EXPECT_FALSE(session.modified(record)) << "changed back";

    record = answeredRecord();
    prompts.files = {dir / "golf"};
    ASSERT_TRUE(session.saveAs(record, prompts));
    EXPECT_FALSE(session.modified(record));
    record.setFlag(Field::CheckBox1, true);
    EXPECT_TRUE(session.modified(record));

    // CheckBox1 was changed after the save, so opening asks first. Discard lets the file's
    // contents replace that change, which the comparison with a new answeredRecord() confirms.
    prompts.unsavedChoices = {UnsavedChoice::Discard};
    prompts.files = {dir / "golf.prj"};
    ASSERT_TRUE(session.openProject(record, prompts));
    EXPECT_EQ(record, answeredRecord());
    EXPECT_FALSE(session.modified(record));
}

// New, Open and closing with unsaved changes: Save saves first (Save As while untitled),
// Discard goes on, Cancel stays.
struct UnsavedCase
{
    const char* name;
    // Whether the test saves to "golf.prj" first, so that the session has a current file when the
    // question comes.
    bool titled;
    UnsavedChoice choice;
    const char* saveAsAnswer; // the Save As dialog's answer: none when not shown, "" for Cancel
    // The expected result of settleUnsavedChanges: true when the calling command may proceed.
    bool goesOn;
    // Whether the changes reach the disk. It is separate from goesOn because Discard proceeds
    // without saving.
    bool savedFirst;
};

class UnsavedChanges : public testing::TestWithParam<UnsavedCase>
{
};

TEST_P(UnsavedChanges, AreSavedDiscardedOrKept)
{
    const UnsavedCase& row = GetParam();
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    ProjectRecord record = answeredRecord();
    if (row.titled) {
        prompts.files = {dir / "golf"};
        ASSERT_TRUE(session.saveAs(record, prompts));
        // Removes the preparing dialog from the log, so that shown[0] is the question about
        // unsaved changes.
        prompts.shown.clear();
    }
    record.setText(Field::Topic, "tennis");
    prompts.unsavedChoices = {row.choice};
    // A null pointer queues nothing, so a Save As dialog would fail the test; "" queues a
    // cancelled dialog; another text such as "new" queues that name inside the temporary folder.
    if (row.saveAsAnswer)
        prompts.files = {*row.saveAsAnswer ? std::optional(dir / row.saveAsAnswer) : std::nullopt};

    EXPECT_EQ(session.settleUnsavedChanges(record, prompts, SessionCommand::Quit), row.goesOn);

    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown[0].what, "unsaved");
    EXPECT_EQ(prompts.shown[0].command, "Quit");
    EXPECT_EQ(prompts.shown[0].text, row.titled ? (dir / "golf.prj").string() : "");
    // Settling does not touch the record itself, so after Discard it still counts as modified;
    // replacing it is left to the command that follows.
    EXPECT_EQ(session.modified(record), !row.savedFirst);
    if (row.savedFirst) {
        ProjectRecord loaded;
        // Uses the session's own path, which is "golf.prj" in the titled row and "new.prj" where
        // the name was chosen in the dialog.
        loadProject(session.currentFile(), loaded);
        EXPECT_EQ(loaded.text(Field::Topic), "tennis");
    }
}

// A failed write has to count like a cancelled dialog: "missing/new" lies in a folder that does
// not exist, so settling returns false and the command cannot go on to lose the answers.
INSTANTIATE_TEST_SUITE_P(
    Choices, UnsavedChanges,
    testing::Values(UnsavedCase{"SaveIntoTheCurrentFile", true, UnsavedChoice::Save, nullptr, true, true},
                    UnsavedCase{"SaveAsWhileUntitled", false, UnsavedChoice::Save, "new", true, true},
                    UnsavedCase{"SaveAsCancelled", false, UnsavedChoice::Save, "", false, false},
                    UnsavedCase{"SaveFails", false, UnsavedChoice::Save, "missing/new", false, false},
                    UnsavedCase{"Discard", true, UnsavedChoice::Discard, nullptr, true, false},
                    UnsavedCase{"Cancel", true, UnsavedChoice::Cancel, nullptr, false, false}),
    [](const testing::TestParamInfo<UnsavedCase>& info) { return std::string(info.param.name); });

TEST(ProjectSession, NewAndOpenAskOnlyAboutUnsavedChanges)
{
    const TempDir dir;
    ASSERT_EQ(saveProject(dir / "chess.prj", answeredRecord()), SaveResult::Written);
    ProjectSession session;
    ScriptedPrompts prompts;
    ProjectRecord record;
    // Gives the untitled session something unsaved, so the question precedes the open dialog.
    record.setText(Field::Topic, "golf");

    prompts.unsavedChoices = {UnsavedChoice::Discard};
    prompts.files = {dir / "chess.prj"};
    ASSERT_TRUE(session.openProject(record, prompts));
    EXPECT_EQ(prompts.whats(), (std::vector<std::string>{"unsaved", "open"}));
    EXPECT_EQ(prompts.shown[0].command, "Open Project");
    EXPECT_EQ(record, answeredRecord());

    prompts.shown.clear();
    // The record equals the file just opened, so newProject resets it without asking. No choice is
    // queued, and a question would fail the test.
    ASSERT_TRUE(session.newProject(record, prompts));
    EXPECT_TRUE(prompts.whats().empty());
    EXPECT_EQ(record, ProjectRecord());

    prompts.shown.clear();
    // The default record is now the point of comparison, so this one edit is enough to bring the
    // question back.
    record.setText(Field::Topic, "golf");
    prompts.unsavedChoices = {UnsavedChoice::Discard};
    ASSERT_TRUE(session.newProject(record, prompts));
    EXPECT_EQ(prompts.whats(), (std::vector<std::string>{"unsaved"}));
    EXPECT_EQ(prompts.shown[0].command, "New Project");
    EXPECT_EQ(record, ProjectRecord());
    EXPECT_TRUE(session.untitled());
}

// openFile gets its path from the caller and shows no dialog, so the files queue stays empty
// throughout. Unsaved changes still come first: on Cancel it returns false and the edited topic
// stays.
TEST(ProjectSession, OpenFileAsksAboutUnsavedChangesOnly)
{
    const TempDir dir;
    ASSERT_EQ(saveProject(dir / "chess.prj", answeredRecord()), SaveResult::Written);
    ProjectSession session;
    ScriptedPrompts prompts;
    ProjectRecord record;
    ASSERT_TRUE(session.openFile(dir / "chess.prj", record, prompts));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(record, answeredRecord());
    EXPECT_FALSE(session.untitled());
    EXPECT_EQ(session.currentFile().filename(), "chess.prj");

    record.setText(Field::Topic, "tennis");
    prompts.unsavedChoices = {UnsavedChoice::Cancel};
    EXPECT_FALSE(session.openFile(dir / "chess.prj", record, prompts));
    EXPECT_EQ(record.text(Field::Topic), "tennis");
}

TEST(ProjectSession, AFileThatCannotBeReadEndsOpenWithNothingChanged)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    ProjectRecord record = answeredRecord();
    prompts.files = {dir / "golf"};
    ASSERT_TRUE(session.saveAs(record, prompts));
    const ProjectRecord before = record;

    // A folder carrying the expected extension passes as a chosen name but fails on reading,
    // without relying on file permissions.
    fs::create_directory(dir / "folder.prj");
    prompts.files = {dir / "folder.prj"};
    // The error leaves openProject as an exception, unlike a failed write, which goes to
    // saveFailed and returns false. Capturing by reference lets the checks below see what the call
    // did to this record and session.
    expectUnreadable([&] { session.openProject(record, prompts); });

    EXPECT_EQ(record, before);
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_FALSE(session.untitled());
}

TEST(ProjectSession, AFileThatCannotBeReadEndsSaveAsWithNothingChanged)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    const ProjectRecord record = answeredRecord();
    fs::create_directory(dir / "folder.prj");
    prompts.files = {dir / "folder.prj"};

    // No replace answer is queued, so the error has to come before that question; asking it would
    // fail the test.
    expectUnreadable([&] { session.saveAs(record, prompts); });

    EXPECT_TRUE(session.untitled());
    EXPECT_TRUE(session.currentFile().empty());
    // The folder under the chosen name must still be there and not have given way to a project
    // file.
    EXPECT_TRUE(fs::is_directory(dir / "folder.prj"));
}

} // namespace
} // namespace quillomat
