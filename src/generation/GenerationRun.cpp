#include "GenerationRun.h"

#include "generation/ListLines.h"
#include "generation/OutputFolder.h"
#include "generation/Substitution.h"
#include "generation/TextLines.h"
#include "generation/Wording.h"
#include "generation/Wrap.h"
#include "model/Ascii.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

namespace quillomat {

namespace fs = std::filesystem;

namespace {

fs::path absoluteFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    return ec ? folder : absolute;
}

bool isTextTemplate(const std::string& fileName)
{
    return asciiEqualIgnoreCase(fs::path(fileName).extension().string(), ".txt");
}

std::string readTemplate(const fs::path& path)
{
    try {
        return readFile(path);
    } catch (const FileError& error) {
        throw error.as(FileError::Role::Template);
    }
}

void addLetter(FileBatch& letters, const fs::path& path, std::string_view bytes)
{
    try {
        // Whatever stands under the letter's name is replaced, a symbolic link included (the
        // batch renames over the name): a link planted in a shared output folder must not
        // redirect the letter onto another file.
        letters.add(path, bytes);
    } catch (const FileError& error) {
        throw error.as(FileError::Role::Letter);
    }
}

void commitLetters(FileBatch& letters)
{
    try {
        letters.commit();
    } catch (const FileError& error) {
        throw error.as(FileError::Role::Letter);
    }
}

// Calls finished() for every started(), whichever way the run leaves.
class StartedRun
{
public:
    StartedRun(RunObserver& observer, int templateCount) : m_observer(observer) { observer.started(templateCount); }
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;
    ~StartedRun() { m_observer.finished(); }

private:
    RunObserver& m_observer;
};

fs::path templatesBesideTheProgram()
{
    return programFolder() / std::string(kTemplateFolderName);
}

} // namespace

std::string TemplateEntry::fileName() const
{
    return "Template" + std::to_string(number) + (kind == TemplateKind::Html ? ".html" : ".txt");
}

std::vector<TemplateEntry> templateList(bool html, bool text)
{
    std::vector<TemplateEntry> list;
    list.reserve(2 * kTemplatesPerKind);
    if (html) {
        for (int n = 1; n <= kTemplatesPerKind; ++n)
            list.push_back({n, TemplateKind::Html});
    }
    if (text) {
        for (int n = 1; n <= kTemplatesPerKind; ++n)
            list.push_back({n, TemplateKind::Text});
    }
    return list;
}

std::vector<TemplateEntry> templateList(const ProjectRecord& record)
{
    const bool all = record.flag(Field::CheckBox1);
    return templateList(all || record.flag(Field::CheckBox2), all || record.flag(Field::CheckBox3));
}

std::string chosenTemplate(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                           const CodePage& codePage)
{
    const PlaceholderForm form = kind == TemplateKind::Text ? PlaceholderForm::Text : PlaceholderForm::Html;
    std::string lines = normalizeLines(templateBytes);
    // A template past the letter's limit is refused by the next step; no copy is made for it.
    if (lines.size() > kMaxLetterBytes)
        return lines;
    return chooseWording(lines, form, record, codePage);
}

std::optional<std::string> letterBytes(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                                       const SubstitutionPlan& plan, const CodePage& codePage)
{
    return filledLetter(chosenTemplate(templateBytes, kind, record, codePage), kind, record, plan, codePage);
}

std::optional<std::string> filledLetter(std::string_view chosen, TemplateKind kind, const ProjectRecord& record,
                                        const SubstitutionPlan& plan, const CodePage& codePage)
{
    const bool text = kind == TemplateKind::Text;
    // Repeated lines are written out before the steps run, so that the steps fill their
    // copies as they fill any other line.
    const PlaceholderForm form = text ? PlaceholderForm::Text : PlaceholderForm::Html;
    std::optional<std::string> expanded = expandListLines(chosen, form, record, codePage);
    if (!expanded)
        return std::nullopt;
    std::optional<std::string> filled = plan.fill(*expanded, kMaxLetterBytes);
    expanded.reset();
    if (!filled)
        return std::nullopt;
    // A NUL in the filled text came from an answer (the template's own NUL ended its text
    // above): it goes into the letter like any other byte, so no letter is cut short.
    if (!text)
        return normalizeLines(*filled, NulByte::IsText);
    // The wrapped lines are joined with nothing after the last one and split again,
    // so a letter whose filled text ends in empty lines loses one of them.
    std::string wrapped;
    wrapped.reserve(filled->size() + filled->size() / 32);
    bool first = true;
    forEachLine(
        *filled,
        [&](std::string_view line) {
            if (!first)
                wrapped += "\r\n";
            first = false;
            // A line without a blank or a tab is one word, in the letters a web address on a
            // line of its own: wrapping would cut it at a "." or "-" and break the link. A
            // letter's opening "Subject:" line is a mail header that mail programs read as one
            // line, so it stays whole too.
            const bool subject = wrapped.empty() && line.starts_with(kSubjectLineStart);
            if (subject || line.find_first_of(" \t") == std::string_view::npos)
                wrapped += line;
            else
                appendWrappedLine(wrapped, line, codePage);
        },
        NulByte::IsText);
    return normalizeLines(wrapped, NulByte::IsText);
}

std::error_code tooLargeCause(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                              const CodePage& codePage)
{
    // The same letter with answers that can name no placeholder: "<" taken out, byte for byte.
    ProjectRecord plain = record;
    for (const FieldInfo& info : catalogue()) {
        if (info.kind == FieldKind::Flag)
            continue;
        std::string text = record.text(info.field);
        if (text.find('<') == std::string::npos)
            continue;
        std::replace(text.begin(), text.end(), '<', '(');
        plain.setText(info.field, text);
    }
    const PlaceholderForm form = kind == TemplateKind::Text ? PlaceholderForm::Text : PlaceholderForm::Html;
    try {
        if (letterBytes(templateBytes, kind, plain, SubstitutionPlan(form, plain, codePage), codePage))
            return std::make_error_code(std::errc::file_too_large);
    } catch (const std::bad_alloc&) {
    }
    return std::make_error_code(std::errc::value_too_large);
}

std::optional<TemplateEntry> letterOverProjectFile(const fs::path& outputFolder,
                                                   const std::vector<TemplateEntry>& templates,
                                                   const std::optional<fs::path>& projectFile)
{
    std::error_code ec;
    if (!projectFile || !fs::is_directory(outputFolder, ec))
        return std::nullopt;
    const fs::file_status project = fs::status(*projectFile, ec);
    if (ec || !fs::exists(project))
        return std::nullopt;
    // Only an existing letter of the project file's size can be that file: the others cost
    // one look each.
    const bool regular = fs::is_regular_file(project);
    const std::uintmax_t projectSize = regular ? fs::file_size(*projectFile, ec) : 0;
    const bool bySize = regular && !ec;
    for (const TemplateEntry& entry : templates) {
        const fs::path letter = outputFolder / entry.fileName();
        if (bySize) {
            std::error_code unknown;
            const std::uintmax_t size = fs::file_size(letter, unknown);
            if (unknown || size != projectSize)
                continue;
        }
        // Compared by identity (device and file number), never by name: "./x", another letter
        // case on Windows and a linked folder all name the same file.
        std::error_code differs;
        if (fs::equivalent(letter, *projectFile, differs) && !differs)
            return entry;
    }
    return std::nullopt;
}

int progressPercent(int k, int total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>((200LL * k + total) / (2LL * total));
}

RunSettings defaultRunSettings()
{
    RunSettings settings;
    settings.templateFolder = templatesBesideTheProgram();
    settings.documentsFolder = documentsFolder();
    return settings;
}

RunSettings projectRunSettings(const fs::path& projectFile)
{
    RunSettings settings;
    settings.templateFolder = templatesBesideTheProgram();
    settings.projectFile = projectFile;
    return settings;
}

RunResult runGeneration(const ProjectRecord& record, const RunSettings& settings, RunObserver& observer,
                        const CodePage& codePage)
{
    RunResult result{RunOutcome::Produced, {}, 0, {}};
    result.outputFolder =
        absoluteFolder(settings.outputFolder ? *settings.outputFolder
                                             : letterFolder(record.text(Field::OutputDirectory), settings.projectFile,
                                                            settings.documentsFolder, settings.untitledName));

    // Every refusal comes before the folder is created, so that a refused run leaves nothing behind.
    const std::vector<TemplateEntry> chosen = settings.templates ? std::vector<TemplateEntry>{} : templateList(record);
    const std::vector<TemplateEntry>& templates = settings.templates ? *settings.templates : chosen;
    if (templates.empty()) {
        result.outcome = RunOutcome::NothingChosen;
        return result;
    }

    const fs::path templateFolder = absoluteFolder(settings.templateFolder);
    if (sameFolder(result.outputFolder, templateFolder)) {
        result.outcome = RunOutcome::SameFolder;
        return result;
    }

    if (const std::optional<TemplateEntry> letter =
            letterOverProjectFile(result.outputFolder, templates, settings.projectFile)) {
        result.outcome = RunOutcome::ProjectFileLetter;
        result.projectLetter = (result.outputFolder / letter->fileName()).lexically_normal();
        return result;
    }

    std::error_code created;
    fs::create_directories(result.outputFolder, created);
    std::error_code ignored;
    if (!fs::is_directory(result.outputFolder, ignored)) {
        result.outcome = RunOutcome::FolderNotCreated;
        result.folderError = created ? created : std::make_error_code(std::errc::not_a_directory);
        return result;
    }

    // The answers are made ready once per form, for all the templates of that form.
    std::unique_ptr<SubstitutionPlan> plans[2];
    auto planFor = [&](bool text) -> const SubstitutionPlan& {
        std::unique_ptr<SubstitutionPlan>& plan = plans[text ? 1 : 0];
        // The list comes one kind after the other: the other kind's answers are done with.
        plans[text ? 0 : 1].reset();
        if (!plan)
            plan = std::make_unique<SubstitutionPlan>(text ? PlaceholderForm::Text : PlaceholderForm::Html, record,
                                                      codePage);
        return *plan;
    };

    const int total = static_cast<int>(templates.size());
    StartedRun run(observer, total);
    // Each letter goes to a temporary file first; all of them are then made durable with
    // one wait for the disk and moved into place (FileBatch). When a template cannot be read
    // or a letter cannot be written, the letters before it are complete: they are moved into
    // place, as a run that stops keeps the letters before the failure, and the failure is
    // reported. A letter is never half-written: the failing one and all after it keep their
    // old files. Should moving the earlier letters fail too, that earlier failure is the one
    // reported, so that every letter before the reported one is new.
    FileBatch letters;
    try {
        for (int k = 1; k <= total; ++k) {
            observer.progress(progressPercent(k, total));
            const std::string name = templates[static_cast<std::size_t>(k - 1)].fileName();
            const std::string bytes = readTemplate(templateFolder / name);
            const bool text = isTextTemplate(name);
            const TemplateKind kind = text ? TemplateKind::Text : TemplateKind::Html;
            std::optional<std::string> letter;
            std::error_code cause;
            try {
                letter = letterBytes(bytes, kind, record, planFor(text), codePage);
                if (!letter) {
                    // The run ends here: its answers make room for those the cause is found with.
                    plans[0].reset();
                    plans[1].reset();
                    cause = tooLargeCause(bytes, kind, record, codePage);
                }
            } catch (const std::bad_alloc&) {
                cause = std::make_error_code(std::errc::not_enough_memory);
            }
            if (!letter)
                throw FileError(FileError::Kind::TooLarge, templateFolder / name, cause, FileError::Role::Template);
            addLetter(letters, result.outputFolder / name, *letter);
        }
    } catch (...) {
        commitLetters(letters);
        throw;
    }
    result.lettersWritten = static_cast<int>(letters.size());
    commitLetters(letters);
    return result;
}

} // namespace quillomat
