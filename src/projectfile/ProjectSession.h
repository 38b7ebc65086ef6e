#pragma once

#include "model/ProjectRecord.h"
#include "platform/FileError.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillomat {

inline constexpr std::string_view kProjectExtension = ".prj";

// The commands that may throw unsaved answers away; the window names them in its boxes.
enum class SessionCommand
{
    NewProject,
    OpenProject,
    Quit,
};

// The answer to "save the changes first?", asked before New, Open or Quit throws away
// answers that were never saved.
enum class UnsavedChoice
{
    Save,    // save them (Save, or Save As while untitled), then go on
    Discard, // go on without saving
    Cancel,  // stay as it is
};

// What the project commands ask of the user. The window answers with its boxes and
// file dialogs; tests answer from a script.
class SessionPrompts
{
public:
    virtual ~SessionPrompts() = default;
    // The open-file dialog for project files, for an existing file; `lastChosen` is offered
    // (empty the first time). Nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const std::filesystem::path& lastChosen) = 0;
    // The save-file dialog for project files, in an existing folder, adding no extension and
    // asking nothing about overwriting. Nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseFileToSave(const std::filesystem::path& lastChosen) = 0;
    // The project file could not be saved, for the reason `error` gives; the old file is
    // still there, untouched.
    virtual void saveFailed(const FileError& error) = 0;
    // The record differs from what was last saved or opened before `command`; `currentFile`
    // is empty while untitled.
    virtual UnsavedChoice askToSaveChanges(SessionCommand command, const std::filesystem::path& currentFile) = 0;
    // Save As chose a file that exists already: true to replace it.
    virtual bool confirmReplace(const std::filesystem::path& path) = 0;
};

// `name` with ".prj" appended unless the extension of its file name (from the last dot
// on), compared without regard to case, already is ".prj".
std::filesystem::path withProjectExtension(const std::filesystem::path& name);

// The project commands of the Project menu and the state they keep: the current file, the
// untitled flag and the answers as last saved or opened. The record belongs to the caller.
// A FileError from reading an existing file ends a command with nothing changed (record,
// current file, flag); a file that cannot be written is warned about and ends the command
// as if it had been cancelled: the old file, the current file and the unsaved state stay.
class ProjectSession
{
public:
    // Empty while untitled.
    const std::filesystem::path& currentFile() const { return m_currentFile; }
    bool untitled() const { return m_untitled; }

    // True when `record` differs from the answers last saved, opened or started afresh.
    bool modified(const ProjectRecord& record) const { return record != m_saved; }

    // Before answers are thrown away by `command`: with unsaved changes, asks to save
    // them first. True when the caller may go on (nothing unsaved, saved, or discarded);
    // false after Cancel or a save that was cancelled or failed.
    bool settleUnsavedChanges(const ProjectRecord& record, SessionPrompts& prompts, SessionCommand command);

    // Each returns true when the command went through, false when the user said No,
    // cancelled a dialog or the file could not be written; then nothing has changed.
    // New and Open ask only about unsaved changes: with none they go straight on.
    bool newProject(ProjectRecord& record, SessionPrompts& prompts);
    bool openProject(ProjectRecord& record, SessionPrompts& prompts);
    // Opens `path` as Open Project does after its dialog (a file given on the command line
    // or dropped on the window), asking first about unsaved changes.
    bool openFile(const std::filesystem::path& path, ProjectRecord& record, SessionPrompts& prompts);
    bool save(const ProjectRecord& record, SessionPrompts& prompts);
    bool saveAs(const ProjectRecord& record, SessionPrompts& prompts);

private:
    bool saveInto(const std::filesystem::path& path, const ProjectRecord& record, SessionPrompts& prompts);
    void load(const std::filesystem::path& path, ProjectRecord& record);

    std::filesystem::path m_currentFile;
    bool m_untitled = true;
    std::filesystem::path m_lastOpenChoice;
    std::filesystem::path m_lastSaveChoice;
    ProjectRecord m_saved;
};

} // namespace quillomat
