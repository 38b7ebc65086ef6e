#include "GenerationRun.h"

#include "FileError.h"
#include "FileSystem.h"
#include "ListLines.h"
#include "OutputFolder.h"
#include "Substitution.h"
#include "TextLines.h"
#include "Wrap.h"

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
    std::string extension = fs::path(fileName).extension().string();
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".txt";
}

// The letter for one template, from the template's bytes to the letter's bytes.
std::string letterText(std::string_view templateBytes, bool text, const ProjectRecord& record, const CodePage& codePage)
{
    // Repeated lines are written out before the steps run, so that the steps fill their
    // copies as they fill any other line.
    const PlaceholderForm form = text ? PlaceholderForm::Text : PlaceholderForm::Html;
    const std::string filled = substitute(expandListLines(joinLines(splitLines(templateBytes)), form, record, codePage),
                                          form, record, codePage);
    // A NUL in the filled text came from an answer (the template's own NUL ended its text
    // above): it goes into the letter like any other byte, so no letter is cut short.
    std::vector<std::string> lines = splitLines(filled, NulByte::IsText);
    if (text) {
        // The wrapped lines are joined with nothing after the last one and split again,
        // so a letter whose filled text ends in empty lines loses one of them.
        std::string wrapped;
        wrapped.reserve(filled.size() + filled.size() / 32);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                wrapped += "\r\n";
            // A line without a blank or a tab is one word, in the letters a web address on a
            // line of its own: wrapping would cut it at a "." or "-" and break the link.
            if (lines[i].find_first_of(" \t") == std::string::npos)
                wrapped += lines[i];
            else
                wrapped += wrapLine(lines[i], codePage);
        }
        lines = splitLines(wrapped, NulByte::IsText);
    }
    return joinLines(lines);
}

std::string readTemplate(const fs::path& path)
{
    try {
        return readFile(path);
    } catch (const FileError& error) {
        throw FileError(error.kind(), path, error.code(),
                        "Cannot open file \"" + path.string() + "\". " + systemErrorText(error.code()));
    }
}

void writeLetter(const fs::path& path, std::string_view bytes)
{
    try {
        // Whatever stands under the letter's name is replaced, a symbolic link included: a link
        // planted in a shared output folder must not redirect the letter onto another file.
        replaceFile(path, bytes, nullptr, Links::Replace);
    } catch (const FileError& error) {
        if (error.kind() == FileError::Kind::CannotWrite)
            throw FileError(error.kind(), path, error.code(), "Stream write error");
        throw FileError(error.kind(), path, error.code(),
                        "Cannot create file \"" + path.string() + "\". " + systemErrorText(error.code()));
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

// Also for folders that do not exist yet, so that the check comes before anything is created.
bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    if (!ec)
        return same;
    const fs::path left = fs::weakly_canonical(a, ec);
    const fs::path right = ec ? fs::path() : fs::weakly_canonical(b, ec);
    return !ec && (left / "").lexically_normal() == (right / "").lexically_normal();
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

int progressPercent(int k, int total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>((200LL * k + total) / (2LL * total));
}

RunSettings defaultRunSettings()
{
    RunSettings settings;
    settings.templateFolder = programFolder() / std::string(kTemplateFolderName);
    settings.documentsFolder = documentsFolder();
    return settings;
}

RunResult runGeneration(const ProjectRecord& record, const RunSettings& settings, RunObserver& observer,
                        const CodePage& codePage)
{
    RunResult result{RunOutcome::Produced, std::string(kProducedMessage), {}, 0};
    result.outputFolder =
        absoluteFolder(settings.outputFolder ? *settings.outputFolder
                                             : letterFolder(record.text(Field::OutputDirectory), settings.projectFile,
                                                            settings.documentsFolder));

    // Every refusal comes before the folder is created, so that a refused run leaves nothing behind.
    const std::vector<TemplateEntry> chosen = settings.templates ? std::vector<TemplateEntry>{} : templateList(record);
    const std::vector<TemplateEntry>& templates = settings.templates ? *settings.templates : chosen;
    if (templates.empty()) {
        result.outcome = RunOutcome::NothingChosen;
        result.message = kNothingChosenMessage;
        return result;
    }

    const fs::path templateFolder = absoluteFolder(settings.templateFolder);
    if (sameFolder(result.outputFolder, templateFolder)) {
        result.outcome = RunOutcome::SameFolder;
        result.message = kSameFolderMessage;
        return result;
    }

    std::error_code ignored;
    fs::create_directories(result.outputFolder, ignored);
    if (!fs::is_directory(result.outputFolder, ignored)) {
        result.outcome = RunOutcome::FolderNotCreated;
        result.message = kFolderNotCreatedMessage;
        return result;
    }

    const int total = static_cast<int>(templates.size());
    StartedRun run(observer, total);
    for (int k = 1; k <= total; ++k) {
        observer.progress(progressPercent(k, total));
        const std::string name = templates[static_cast<std::size_t>(k - 1)].fileName();
        const std::string bytes = readTemplate(templateFolder / name);
        writeLetter(result.outputFolder / name, letterText(bytes, isTextTemplate(name), record, codePage));
        ++result.lettersWritten;
    }
    return result;
}

} // namespace quillomat
