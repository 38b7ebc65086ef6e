#include "ProjectSession.h"

#include "Ascii.h"
#include "ProjectFile.h"

namespace quillomat {

namespace fs = std::filesystem;

fs::path withProjectExtension(const fs::path& name)
{
    // The extension is taken by hand: path::extension() sees none in a name such as ".prj".
    const std::u8string u8Name = name.filename().u8string();
    const std::string fileName(u8Name.begin(), u8Name.end());
    const auto dot = fileName.rfind('.');
    if (dot != std::string::npos && asciiEqualIgnoreCase(std::string_view(fileName).substr(dot), kProjectExtension))
        return name;
    fs::path extended = name;
    extended += std::string(kProjectExtension);
    return extended;
}

std::string ProjectSession::caption() const
{
    if (m_untitled)
        return std::string(kUntitledCaption);
    const std::u8string name = m_currentFile.filename().u8string();
    return std::string(kCaptionPrefix) + std::string(name.begin(), name.end());
}

bool ProjectSession::newProject(ProjectRecord& record, SessionPrompts& prompts)
{
    if (!prompts.ask(kNewProjectCaption, kNewProjectQuestion))
        return false;
    record.reset();
    m_currentFile.clear();
    m_untitled = true;
    return true;
}

bool ProjectSession::openProject(ProjectRecord& record, SessionPrompts& prompts)
{
    if (!prompts.ask(kOpenProjectCaption, kOpenProjectQuestion))
        return false;
    const auto chosen = prompts.chooseFileToOpen(kOpenDialogTitle, kProjectFilter, m_lastOpenChoice);
    if (!chosen)
        return false;
    m_lastOpenChoice = *chosen;

    // Loaded into a copy so that a file that cannot be read leaves every field as it was.
    ProjectRecord loaded = record;
    loadProject(*chosen, loaded);
    record = std::move(loaded);
    m_currentFile = *chosen;
    m_untitled = false;
    return true;
}

bool ProjectSession::save(const ProjectRecord& record, SessionPrompts& prompts)
{
    if (m_untitled)
        return saveAs(record, prompts);
    saveInto(m_currentFile, record, prompts);
    return true;
}

bool ProjectSession::saveAs(const ProjectRecord& record, SessionPrompts& prompts)
{
    const auto chosen = prompts.chooseFileToSave(kSaveDialogTitle, kProjectFilter, m_lastSaveChoice);
    if (!chosen)
        return false;
    m_lastSaveChoice = *chosen;

    const fs::path path = withProjectExtension(*chosen);
    saveInto(path, record, prompts);
    m_currentFile = path;
    m_untitled = false;
    return true;
}

void ProjectSession::saveInto(const fs::path& path, const ProjectRecord& record, SessionPrompts& prompts)
{
    if (saveProject(path, record) == SaveResult::NotWritable)
        prompts.warn(kWarningCaption, writeWarningText(path));
}

} // namespace quillomat
