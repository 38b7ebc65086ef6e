/*
 * Carries out the New, Open and Save commands on a record the caller owns, asking the user through
 * SessionPrompts and leaving the file's contents to loadProject and saveProject. New and Open pass
 * through settleUnsavedChanges first, which may itself save, and touch the record only once it
 * returns true. Reading ends in load and writing in saveInto; these two and newProject bring
 * m_saved, the copy that modified() compares with, level with the record.
 */
#include "ProjectSession.h"

#include "model/Ascii.h"
#include "projectfile/ProjectFile.h"

namespace quillomat {

namespace fs = std::filesystem;

fs::path withProjectExtension(const fs::path& name)
{
    // The extension is taken by hand: path::extension() sees none in a name such as ".prj".
    const std::u8string u8Name = name.filename().u8string();
    const std::string fileName(u8Name.begin(), u8Name.end());
    const auto dot = fileName.rfind('.');
    // The dot is part of what is compared: "a.PRJ" and ".prj" come back as they are, while "a.txt"
    // becomes "a.txt.prj" and "a" becomes "a.prj".
    if (dot != std::string::npos && asciiEqualIgnoreCase(std::string_view(fileName).substr(dot), kProjectExtension))
        return name;
    fs::path extended = name;
    extended += std::string(kProjectExtension);
    return extended;
}

bool ProjectSession::settleUnsavedChanges(const ProjectRecord& record, SessionPrompts& prompts, SessionCommand command)
{
    if (!modified(record))
        return true;
    switch (prompts.askToSaveChanges(command, m_currentFile)) {
    case UnsavedChoice::Save:
        // A cancelled Save As or a failed write gives false here, which also stops the command
        // that wanted to go on.
        return save(record, prompts);
    case UnsavedChoice::Discard:
        return true;
    case UnsavedChoice::Cancel:
        break;
    }
    return false;
}

bool ProjectSession::newProject(ProjectRecord& record, SessionPrompts& prompts)
{
    if (!settleUnsavedChanges(record, prompts, SessionCommand::NewProject))
        return false;
    record.reset();
    m_saved = record;
    m_currentFile.clear();
    m_untitled = true;
    return true;
}

bool ProjectSession::openProject(ProjectRecord& record, SessionPrompts& prompts)
{
    if (!settleUnsavedChanges(record, prompts, SessionCommand::OpenProject))
        return false;
    const auto chosen = prompts.chooseFileToOpen(m_lastOpenChoice);
    if (!chosen)
        return false;
    // Remembered before loading, so the next dialog offers this file even when load throws.
    m_lastOpenChoice = *chosen;
    load(*chosen, record);
    return true;
}

bool ProjectSession::openFile(const fs::path& path, ProjectRecord& record, SessionPrompts& prompts)
{
    if (!settleUnsavedChanges(record, prompts, SessionCommand::OpenProject))
        return false;
    load(path, record);
    return true;
}

void ProjectSession::load(const fs::path& path, ProjectRecord& record)
{
    // Loaded into a copy so that a file that cannot be read leaves every field as it was.
    ProjectRecord loaded = record;
    loadProject(path, loaded);
    // When loadProject throws, nothing from here on runs, and m_saved and m_currentFile still
    // describe the project that was open.
    record = std::move(loaded);
    m_saved = record;
    m_currentFile = path;
    m_untitled = false;
}

bool ProjectSession::save(const ProjectRecord& record, SessionPrompts& prompts)
{
    if (m_untitled)
        return saveAs(record, prompts);
    return saveInto(m_currentFile, record, prompts);
}

bool ProjectSession::saveAs(const ProjectRecord& record, SessionPrompts& prompts)
{
    fs::path path;
    for (;;) {
        const auto chosen = prompts.chooseFileToSave(m_lastSaveChoice);
        if (!chosen)
            return false;
        // The choice is kept as made, without the added extension; after a refused replacement the
        // loop offers it again.
        m_lastSaveChoice = *chosen;
        path = withProjectExtension(*chosen);
        // The extension is added after the dialog closed, so the dialog cannot have asked.
        // A folder under the name is no file to replace: saving into it fails with its error.
        std::error_code error;
        // This overload reports through `error` instead of throwing. A path whose status cannot be
        // found counts as not existing, and saveInto then meets the real error.
        const fs::file_status status = fs::status(path, error);
        if (!fs::exists(status) || fs::is_directory(status) || prompts.confirmReplace(path))
            break;
    }
    if (!saveInto(path, record, prompts))
        return false;
    m_currentFile = path;
    m_untitled = false;
    return true;
}

bool ProjectSession::saveInto(const fs::path& path, const ProjectRecord& record, SessionPrompts& prompts)
{
    std::optional<FileError> failure;
    if (saveProject(path, record, &failure) == SaveResult::NotWritable) {
        prompts.saveFailed(*failure);
        return false;
    }
    // Reached for Unchanged as well as Written: in both cases the file holds the record's values.
    m_saved = record;
    return true;
}

} // namespace quillomat
