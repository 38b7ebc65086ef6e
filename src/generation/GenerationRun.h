#pragma once

#include "generation/Substitution.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillomat {

inline constexpr int kTemplatesPerKind = 50;
inline constexpr std::string_view kTemplateFolderName = "Templates";

enum class TemplateKind
{
    Html,
    Text
};

struct TemplateEntry
{
    int number; // 1 to kTemplatesPerKind
    TemplateKind kind;
    std::string fileName() const; // "Template7.html", "Template7.txt"
};

// Which template kinds a run fills, as the three choice flags say: all HTML
// templates first, then all TEXT ones; empty when no choice is set.
std::vector<TemplateEntry> templateList(bool html, bool text);
std::vector<TemplateEntry> templateList(const ProjectRecord& record);

// A text letter that opens with this line carries its subject there; the line is never wrapped.
inline constexpr std::string_view kSubjectLineStart = "Subject: ";

// The letter for one template, from the template's bytes to the letter's bytes: lines
// made whole, the wording chosen by the answers (Wording.h), repeated lines written out for
// the record's lists, placeholders filled in the kind's form by `plan` (made for that form
// and record), and a TEXT letter's lines wrapped. Nothing when the filled text would pass
// kMaxLetterBytes.
std::optional<std::string> letterBytes(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                                       const SubstitutionPlan& plan, const CodePage& codePage);

// The first two steps of letterBytes(): the template's lines made whole and its wording
// chosen by the record's answers.
std::string chosenTemplate(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                           const CodePage& codePage);

// The rest of letterBytes(), from a template whose wording is already chosen.
std::optional<std::string> filledLetter(std::string_view chosen, TemplateKind kind, const ProjectRecord& record,
                                        const SubstitutionPlan& plan, const CodePage& codePage);

// Why the letter of a template would pass kMaxLetterBytes, as the error code of a
// FileError(TooLarge): errc::file_too_large when answers that name placeholders make it grow
// (it would fit with each placeholder filled once), errc::value_too_large when the answers and
// lists themselves are too long.
std::error_code tooLargeCause(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                              const CodePage& codePage);

// The progress shown before template k (1 to total) is processed: 100 * k / total,
// rounded to the nearest whole number.
int progressPercent(int k, int total);

// What the caller of a run shows while it goes on. The window disables itself and
// shows the progress window on started(), repaints on progress(), and undoes it all on
// finished(), which always follows started(), also when the run ends with an error.
// started() comes only once the folder exists and there is something to write; a run
// that ends with NothingChosen, SameFolder, ProjectFileLetter or FolderNotCreated calls none of the three.
class RunObserver
{
public:
    virtual ~RunObserver() = default;
    virtual void started(int templateCount) { (void)templateCount; }
    virtual void progress(int percent) { (void)percent; }
    virtual void finished() {}
};

struct RunSettings
{
    std::filesystem::path templateFolder;                // usually "Templates" beside the program
    std::optional<std::filesystem::path> outputFolder;   // taken as given instead of OutputDirectory
                                                         // (a relative path against the current directory)
    std::optional<std::vector<TemplateEntry>> templates; // instead of the record's choice
    std::optional<std::filesystem::path> projectFile;    // the project's file; none while untitled
    std::filesystem::path documentsFolder;               // the base of an untitled project's folder
    std::string untitledName;                            // what an untitled project goes by ("Untitled")
};

// Settings for the running program: the Templates folder beside it, the user's documents
// folder, no project file.
RunSettings defaultRunSettings();

// Settings for a project that has its file: the Templates folder beside the program. Its
// letters go beside the file, so the documents folder is not looked up (on Windows that loads
// the shell).
RunSettings projectRunSettings(const std::filesystem::path& projectFile);

// A run that is refused (all but Produced) writes nothing and creates no folder. The
// front-ends word the outcome with runOutcomeText().
enum class RunOutcome
{
    Produced,          // every letter was written
    FolderNotCreated,  // the output folder is missing and could not be created: folderError says why
    NothingChosen,     // no template kind chosen
    SameFolder,        // the output folder is the template folder
    ProjectFileLetter, // a letter would replace the project file itself: projectLetter names it
};

struct RunResult
{
    RunOutcome outcome;
    std::filesystem::path outputFolder; // where the letters go (letterFolder(), or the given folder), absolute
    int lettersWritten = 0;
    std::error_code folderError;           // FolderNotCreated: the system's reason
    std::filesystem::path projectLetter{}; // ProjectFileLetter: the letter's path, which is the project file
};

// The first letter of `templates` whose file in `outputFolder` is the project file itself:
// the same file, whatever the spelling, also through links or a hard link, so that a project
// named like a letter is never overwritten by it. Nothing when no project file exists yet.
std::optional<TemplateEntry> letterOverProjectFile(const std::filesystem::path& outputFolder,
                                                   const std::vector<TemplateEntry>& templates,
                                                   const std::optional<std::filesystem::path>& projectFile);

// Fills every template of the list with the record's answers and writes one letter
// per template into the output folder, created with its parents when missing. All letters are made durable together,
// with one wait for the disk. File errors end the run by throwing FileError: Role::Template for a template that cannot
// be read, Role::Letter for a letter that cannot be created or written, for the first template in the list whose letter
// could not be written: the letters before it are the new ones, it and every later letter keep their old files, no
// letter is ever half-written and no temporary file stays. A letter that stands under a symlink replaces the link. A
// letter that would pass kMaxLetterBytes ends the run with FileError(TooLarge) naming its template, its code the cause
// (tooLargeCause(), or errc::not_enough_memory when memory ran out); nothing is written for it.
RunResult runGeneration(const ProjectRecord& record, const RunSettings& settings, RunObserver& observer,
                        const CodePage& codePage);

} // namespace quillomat
