/*
 * Drives a ProjectSession through its new, open, save and save-as commands against real files in a
 * temporary folder, with ScriptedPrompts in the user's place. A test queues answers and file
 * choices, calls a command, then checks three things: what was shown, in order; the session's
 * current file and caption; and the project read back from disk. The queues must be filled before
 * the command runs, since a question or dialog that finds its queue empty is reported as a test
 * failure. Two parameter tables cover the .prj extension rule and the commands a user backs out
 * of. The last tests cover paths that cannot be written or read.
 */
#include "ProjectSession.h"

#include "FileError.h"
#include "ProjectFile.h"
#include "TestSupport.h"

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
    // One box the user would have seen. Entries stand in call order, so an index is a step of the
    // command: in a successful open, 0 is the question and 1 the dialog.
    struct Shown
    {
        std::string what; // "question", "open", "save" or "warning"
        std::string caption;
        std::string text; // the question or warning text, or the offered file name
        std::string filter;
    };

    // Taken from the front, one for each question; true means yes.
    std::deque<bool> answers;
    // One queue serves both the open and the save dialog. A nullopt entry means the user pressed
    // Cancel, which is different from an empty queue: that is a test failure.
    std::deque<std::optional<fs::path>> files;
    // Nothing here clears the list, so in a test with several commands the indexes run on from one
    // command to the next.
    std::vector<Shown> shown;

    bool ask(std::string_view caption, std::string_view text) override
    {
        // Noted before the queue is looked at, so an unexpected question still appears in the
        // list.
        shown.push_back({"question", std::string(caption), std::string(text), {}});
        if (answers.empty()) {
            // ADD_FAILURE marks the test as failed but does not leave the function, so a value
            // must still be returned; "no" stops the command early.
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        // Copied before the pop, because front() returns a reference to the element that
        // pop_front() destroys.
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<fs::path> chooseFileToOpen(std::string_view title, std::string_view filter,
                                             const fs::path& lastChosen) override
    {
        return choose("open", title, filter, lastChosen);
    }

    std::optional<fs::path> chooseFileToSave(std::string_view title, std::string_view filter,
                                             const fs::path& lastChosen) override
    {
        return choose("save", title, filter, lastChosen);
    }

    // Needs no scripted reply, so an unwanted warning is not reported here; it shows up in tests
    // that check the size of the list.
    void warn(std::string_view caption, std::string_view text) override
    {
        shown.push_back({"warning", std::string(caption), std::string(text), {}});
    }

private:
    // Both dialogs end here and differ just in the word stored as what.
    std::optional<fs::path> choose(const std::string& what, std::string_view title, std::string_view filter,
                                   const fs::path& lastChosen)
    {
        // The path offered by the session goes into text; an empty path becomes "", which is how
        // tests recognise that nothing was offered.
        shown.push_back({what, std::string(title), lastChosen.string(), std::string(filter)});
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
    try {
        // The command has to throw; if it returns, the next line fails the test. An exception of
        // another type is not caught here and fails the test through GoogleTest.
        command();
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::CannotOpen);
        // Built from the platform's EISDIR rather than a literal number; on Linux this gives "I/O
        // error 21".
        EXPECT_EQ(std::string(error.what()), "I/O error " + std::to_string(EISDIR));
    }
}

// A record that differs from a default one in a flag, two single-line texts and a list, so that
// comparing it after a load or a reset can tell success from a record left at its defaults.
ProjectRecord answeredRecord()
{
    ProjectRecord record;
    record.setFlag(Field::CheckBox3, true);
    record.setText(Field::OutputDirectory, "Letters");
    record.setText(Field::Topic, "golf");
    // List items are separated by CR LF, and the last one has its break too.
    record.setText(Field::Bonuses, "Putting guide\r\nSwing video\r\n");
    return record;
}

// The path as picked in the dialog and the path the project is then saved under.
struct ExtensionCase
{
    std::string chosen;
    std::string saved;
};

class ProjectExtension : public testing::TestWithParam<ExtensionCase>
{
};

TEST_P(ProjectExtension, AppendsPrjUnlessTheFileNameEndsInIt)
{
    EXPECT_EQ(withProjectExtension(GetParam().chosen).string(), GetParam().saved);
}

// Letter case is ignored in the test for .prj but kept in the result. Just the end of the file
// name counts: "golf.prj.bak" gets a second .prj, "golf." keeps its dot and becomes "golf..prj",
// and the dot in "old.prj/golf" belongs to the folder. The bare name ".prj" stays as it is,
// although std::filesystem sees no extension in it, so path::extension() alone would not give this
// result.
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
    EXPECT_EQ(session.caption(), "Quillomat - Untitled");
}

TEST(ProjectSession, SaveWhileUntitledAsksForANameAndAppendsTheExtension)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    // Chosen without an extension, so the chosen and the saved path differ and the checks below
    // can tell them apart.
    prompts.files.push_back(dir / "golf");
    const ProjectRecord record = answeredRecord();

    ASSERT_TRUE(session.save(record, prompts));

    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].what, "save");
    EXPECT_EQ(prompts.shown[0].caption, "Save Project");
    EXPECT_EQ(prompts.shown[0].filter, "Projects (*.prj)|*.prj");
    EXPECT_EQ(prompts.shown[0].text, "") << "nothing is offered the first time";
    EXPECT_TRUE(fs::exists(dir / "golf.prj"));
    // The extension is added before writing, so no file appears under the bare name.
    EXPECT_FALSE(fs::exists(dir / "golf"));
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_FALSE(session.untitled());
    EXPECT_EQ(session.caption(), "Quillomat - golf.prj");

    // Starts with default values, so equality below means that the answers really came from the
    // file.
    ProjectRecord loaded;
    loadProject(dir / "golf.prj", loaded);
    EXPECT_EQ(loaded, record);
}

TEST(ProjectSession, LaterSaveWritesTheSameFileWithoutADialog)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    // The upper-case extension already counts as .prj, so the path is used unchanged.
    prompts.files.push_back(dir / "golf.PRJ");
    ProjectRecord record = answeredRecord();
    ASSERT_TRUE(session.saveAs(record, prompts));
    EXPECT_EQ(session.currentFile(), dir / "golf.PRJ");

    // Makes the second save distinguishable from the first on disk.
    record.setText(Field::Topic, "tennis");
    ASSERT_TRUE(session.save(record, prompts));

    // The file queue is empty by now as well, so a second dialog would also have failed inside
    // choose().
    EXPECT_EQ(prompts.shown.size(), 1u) << "only the first save showed a dialog";
    ProjectRecord loaded;
    loadProject(dir / "golf.PRJ", loaded);
    EXPECT_EQ(loaded.text(Field::Topic), "tennis");
    EXPECT_EQ(session.caption(), "Quillomat - golf.PRJ");
}

TEST(ProjectSession, EachDialogOffersItsOwnLastChoice)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    const ProjectRecord record = answeredRecord();

    // The two saves take these in turn: the first is written as first.prj, the second keeps its
    // name.
    prompts.files = {dir / "first", dir / "second.prj"};
    ASSERT_TRUE(session.saveAs(record, prompts));
    ASSERT_TRUE(session.saveAs(record, prompts));
    ProjectRecord opened;
    // Opening asks before it shows its dialog; saving asks nothing, so no answer was needed above.
    prompts.answers = {true};
    prompts.files = {dir / "first.prj"};
    ASSERT_TRUE(session.openProject(opened, prompts));

    ASSERT_EQ(prompts.shown.size(), 4u);
    EXPECT_EQ(prompts.shown[0].text, "");
    EXPECT_EQ(prompts.shown[1].text, (dir / "first").string()) << "the name as chosen, before .prj was added";
    EXPECT_EQ(prompts.shown[2].what, "question");
    EXPECT_EQ(prompts.shown[3].what, "open");
    EXPECT_EQ(prompts.shown[3].text, "") << "the open dialog keeps its own last choice";
}

TEST(ProjectSession, OpenLoadsTheFileAndNamesItInTheCaption)
{
    const TempDir dir;
    const ProjectRecord saved = answeredRecord();
    // Written directly and not through a session, so the session below starts with no file and no
    // remembered choice.
    ASSERT_EQ(saveProject(dir / "golf.prj", saved), SaveResult::Written);

    ProjectSession session;
    ScriptedPrompts prompts;
    prompts.answers = {true};
    prompts.files = {dir / "golf.prj"};
    ProjectRecord record;
    ASSERT_TRUE(session.openProject(record, prompts));

    EXPECT_EQ(record, saved);
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_FALSE(session.untitled());
    EXPECT_EQ(session.caption(), "Quillomat - golf.prj");
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].caption, "Open Project");
    EXPECT_EQ(prompts.shown[0].text,
              "Are you sure you want to open a project and lose the changes in the current one?");
    EXPECT_EQ(prompts.shown[1].what, "open");
    EXPECT_EQ(prompts.shown[1].caption, "Open Project");
    EXPECT_EQ(prompts.shown[1].filter, "Projects (*.prj)|*.prj");

    // The open dialog offers the file chosen last time.
    prompts.answers = {true};
    // Cancel ends the command at the dialog, which makes the dialog the last entry in the list.
    prompts.files = {std::nullopt};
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

    prompts.answers = {true};
    ASSERT_TRUE(session.newProject(record, prompts));

    // Equal to a default-constructed record: the answers are gone, not just the file name.
    EXPECT_EQ(record, ProjectRecord());
    EXPECT_TRUE(session.untitled());
    EXPECT_TRUE(session.currentFile().empty());
    EXPECT_EQ(session.caption(), "Quillomat - Untitled");
    EXPECT_EQ(prompts.shown.back().caption, "New Project");
    EXPECT_EQ(prompts.shown.back().text, "Are you sure you want to create a new project?");

    // The next Save asks for a name again.
    prompts.files = {std::nullopt};
    // Forgetting the file brings the dialog back; cancelling it makes save() return false.
    EXPECT_FALSE(session.save(record, prompts));
    EXPECT_EQ(prompts.shown.back().what, "save");
}

// No to a question or Cancel in a dialog leaves the record, the file and the caption alone.
struct Refusal
{
    // Becomes part of the test's name, so it may hold letters, digits and underscores.
    const char* name;
    std::vector<bool> answers;
    std::vector<std::optional<fs::path>> files;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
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
    // Kept apart from the prompts under test, so that the save dialog of the setup is not counted
    // in the comparison of shown boxes.
    ScriptedPrompts setup;
    ProjectRecord record = answeredRecord();
    setup.files = {dir / "golf"};
    ASSERT_TRUE(session.saveAs(record, setup));
    // Record and file now differ on purpose: a refused command that still wrote would put this
    // text on disk, and one that reloaded would bring "golf" back into the record.
    record.setText(Field::Topic, "changed since the save");
    const ProjectRecord before = record;

    ScriptedPrompts prompts;
    prompts.answers.assign(GetParam().answers.begin(), GetParam().answers.end());
    prompts.files.assign(GetParam().files.begin(), GetParam().files.end());
    EXPECT_FALSE(GetParam().command(session, record, prompts));

    EXPECT_EQ(record, before);
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_EQ(session.caption(), "Quillomat - golf.prj");
    // Reduced to the kinds of box, which shows where the command stopped: a "no" gives just the
    // question, a cancelled open gives the question and then the dialog.
    std::vector<std::string> shown;
    for (const auto& box : prompts.shown)
        shown.push_back(box.what);
    EXPECT_EQ(shown, GetParam().shown);
    ProjectRecord onDisk;
    loadProject(dir / "golf.prj", onDisk);
    // The file still holds the topic from the setup save.
    EXPECT_EQ(onDisk.text(Field::Topic), "golf");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedCommand,
    testing::Values(Refusal{"NewAnsweredNo",
                            {false},
                            {},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.newProject(r, p); },
                            {"question"}},
                    Refusal{"OpenAnsweredNo",
                            {false},
                            {},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.openProject(r, p); },
                            {"question"}},
                    Refusal{"OpenCancelled",
                            {true},
                            {std::nullopt},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.openProject(r, p); },
                            {"question", "open"}},
                    Refusal{"SaveAsCancelled",
                            {},
                            {std::nullopt},
                            [](ProjectSession& s, ProjectRecord& r, SessionPrompts& p) { return s.saveAs(r, p); },
                            {"save"}}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(ProjectSession, SaveAsWhoseWriteFailsWarnsAndStillTakesThePath)
{
    const TempDir dir;
    // The parent folder does not exist, so the file cannot be created. This is reported as a
    // warning, not thrown.
    const fs::path target = dir / "missing folder" / "golf.prj";
    ProjectSession session;
    ScriptedPrompts prompts;
    prompts.files = {target};
    const ProjectRecord record = answeredRecord();

    // True although nothing was written: the result tells that the user went through with the
    // command, not that the file exists.
    ASSERT_TRUE(session.saveAs(record, prompts));

    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].what, "warning");
    EXPECT_EQ(prompts.shown[1].caption, "Warning");
    EXPECT_EQ(prompts.shown[1].text, writeWarningText(target));
    EXPECT_EQ(session.currentFile(), target);
    EXPECT_FALSE(session.untitled());
    EXPECT_EQ(session.caption(), "Quillomat - golf.prj");

    // The next Save tries the same file again, without a dialog.
    ASSERT_TRUE(session.save(record, prompts));
    // One dialog and one warning from the first command plus one warning from this save.
    ASSERT_EQ(prompts.shown.size(), 3u);
    EXPECT_EQ(prompts.shown[2].what, "warning");
    EXPECT_EQ(prompts.shown[2].text, writeWarningText(target));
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

    // Has the right extension, so the chosen path goes unaltered to the load, which then meets a
    // folder.
    fs::create_directory(dir / "folder.prj");
    prompts.answers = {true};
    prompts.files = {dir / "folder.prj"};
    // The exception passes through openProject() to the caller; no warning box takes its place.
    expectUnreadable([&] { session.openProject(record, prompts); });

    EXPECT_EQ(record, before);
    EXPECT_EQ(session.currentFile(), dir / "golf.prj");
    EXPECT_EQ(session.caption(), "Quillomat - golf.prj");
}

TEST(ProjectSession, AFileThatCannotBeReadEndsSaveAsWithNothingChanged)
{
    const TempDir dir;
    ProjectSession session;
    ScriptedPrompts prompts;
    const ProjectRecord record = answeredRecord();
    fs::create_directory(dir / "folder.prj");
    prompts.files = {dir / "folder.prj"};

    // Unlike the write into a missing folder, an existing target that cannot be read throws, and
    // the session does not take the path.
    expectUnreadable([&] { session.saveAs(record, prompts); });

    EXPECT_TRUE(session.untitled());
    EXPECT_TRUE(session.currentFile().empty());
    EXPECT_EQ(session.caption(), "Quillomat - Untitled");
    // The folder was neither removed nor replaced by a file.
    EXPECT_TRUE(fs::is_directory(dir / "folder.prj"));
}

} // namespace
} // namespace quillomat
