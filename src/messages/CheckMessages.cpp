#include "CheckMessages.h"

#include "Catalogue.h"
#include "FileError.h"
#include "GenerationRun.h"
#include "Messages.h"

#include <map>
#include <set>

namespace quillomat {

namespace {

template <typename T> std::string numbers(const std::vector<T>& values)
{
    std::vector<int> ints;
    for (const T value : values)
        ints.push_back(static_cast<int>(value));
    return numberList(ints);
}

std::string plural(std::size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "Product (General)": the key that get and set use, and the page that asks it; or the
// question itself and its page.
std::string fieldText(Field field, QuestionNaming naming)
{
    if (naming == QuestionNaming::Question)
        return questionPlace(field);
    const FieldInfo& info = fieldInfo(field);
    return std::string(info.key) + " (" + std::string(pageCaptions()[static_cast<std::size_t>(info.page)]) + ")";
}

std::string reason(std::error_code error)
{
    return error ? " (" + systemErrorText(error) + ")" : std::string();
}

std::string describeFinding(const Finding& finding, QuestionNaming naming)
{
    switch (finding.kind) {
    case FindingKind::NothingChosen:
        return "No template kind is chosen: the run would write no letter.";
    case FindingKind::OutputFolder:
        switch (finding.folderProblem) {
        case FolderProblem::TemplateFolder:
            return "The output folder " + finding.path.string() +
                   " is the template folder: the letters would replace the templates.";
        case FolderProblem::NotAFolder:
            return "The output folder " + finding.path.string() + " cannot be created: a file stands in its way.";
        case FolderProblem::CannotCreate:
            return "The output folder " + finding.path.string() + " cannot be created" + reason(finding.error) + ".";
        case FolderProblem::NotWritable:
            return "No letter can be written into the output folder " + finding.path.string() + reason(finding.error) +
                   ".";
        }
        break;
    case FindingKind::LetterNotWritable:
        if (finding.error == std::errc::is_a_directory)
            return "A folder stands under the name of the letter " + finding.path.string() + ": it cannot be replaced.";
        return "The letter " + finding.path.string() + " cannot be replaced" + reason(finding.error) + ".";
    case FindingKind::ProjectFileLetter:
        return projectFileLetterText(finding.path);
    case FindingKind::TemplateUnreadable:
        if (finding.error == std::errc::no_such_file_or_directory)
            return "The template " + finding.path.string() + " is missing.";
        return "The template " + finding.path.string() + " cannot be read" + reason(finding.error) + ".";
    case FindingKind::Unanswered: {
        const std::size_t used = letterNumbers(finding.letters).size();
        const bool list = fieldInfo(*finding.field).kind == FieldKind::List;
        return fieldText(*finding.field, naming) + ": " + (list ? "no item listed" : "no answer") + ", used by " +
               plural(used, "letter", "letters") + ".";
    }
    case FindingKind::LetterTooLarge:
        return "The letter of template " + finding.path.string() + " would grow past " +
               std::to_string(kMaxLetterBytes >> 20) + " MB: " +
               (finding.error == std::errc::file_too_large
                    ? "the answers name placeholders that are filled again and again."
                    : "the answers and lists it shows are too long.");
    case FindingKind::ItemTooLong:
        return fieldText(*finding.field, naming) + ": " + (finding.numbers.size() == 1 ? "item " : "items ") +
               numbers(finding.numbers) + " of " + std::to_string(finding.itemCount) + " pass " +
               std::to_string(ProjectRecord::kMaxItemLength) + " bytes: the letters show " +
               (finding.numbers.size() == 1 ? "it" : "them") + " cut there.";
    case FindingKind::ConflictingRanges:
        return finding.letter->fileName() + ":" + std::to_string(finding.line) + ": " + finding.placeholder +
               " asks for other items than the first range on its line, which governs the whole line: its range "
               "is ignored.";
    case FindingKind::UnsafeAddress:
        return fieldText(*finding.field, naming) + ": \"" + finding.answer +
               "\" is no http:, https: or mailto: address, so the link of " +
               plural(letterNumbers(finding.letters).size(), "letter", "letters") + " may lead nowhere.";
    case FindingKind::TooFewItems: {
        std::string text =
            fieldText(*finding.field, naming) + ": " + plural(finding.itemCount, "item", "items") + " listed, but ";
        // Letters that name the same missing items are named together.
        std::map<std::vector<std::size_t>, std::set<int>> byNumbers;
        for (const LetterUse& use : finding.letters)
            byNumbers[use.numbers].insert(use.letter.number);
        bool first = true;
        for (const auto& [missing, letters] : byNumbers) {
            text += (first ? "" : "; ") + std::string(letters.size() == 1 ? "letter " : "letters ") +
                    numberList({letters.begin(), letters.end()}) +
                    (letters.size() == 1 ? " names item" : " name item") + (missing.size() == 1 ? " " : "s ") +
                    numbers(missing);
            first = false;
        }
        return text + ".";
    }
    case FindingKind::UnshownItems:
        return fieldText(*finding.field, naming) + ": " + (finding.numbers.size() == 1 ? "item " : "items ") +
               numbers(finding.numbers) + " of " + std::to_string(finding.itemCount) + " appear in no letter.";
    case FindingKind::KeptPlaceholder:
        return finding.letter->fileName() + ":" + std::to_string(finding.line) + ": " + finding.placeholder +
               (finding.placeholderProblem == PlaceholderProblem::Unknown
                    ? " is no placeholder the program knows: it stays in the letter as written."
                    : " is written in the other kind's form: it stays in the letter as written.");
    }
    return {};
}

} // namespace

FindingGroup findingGroup(const Finding& finding)
{
    switch (finding.kind) {
    case FindingKind::Unanswered:
        return fieldInfo(*finding.field).kind == FieldKind::List ? FindingGroup::Lists : FindingGroup::Questions;
    case FindingKind::UnsafeAddress:
        return FindingGroup::Answers;
    case FindingKind::TooFewItems:
    case FindingKind::UnshownItems:
    case FindingKind::ItemTooLong:
        return FindingGroup::Lists;
    case FindingKind::KeptPlaceholder:
    case FindingKind::ConflictingRanges:
        return FindingGroup::Placeholders;
    default:
        return FindingGroup::Run;
    }
}

std::string findingGroupHeading(FindingGroup group)
{
    switch (group) {
    case FindingGroup::Run:
        return "What stops the run:";
    case FindingGroup::Questions:
        return "Unanswered questions:";
    case FindingGroup::Answers:
        return "Answers to look at:";
    case FindingGroup::Lists:
        return "Lists:";
    case FindingGroup::Placeholders:
        return "Placeholders the letters would keep:";
    }
    return {};
}

std::string findingText(const Finding& finding, QuestionNaming naming)
{
    return describeFinding(finding, naming);
}

std::string findingCountText(std::size_t count)
{
    return plural(count, "thing", "things") + " to fix.";
}

std::string nothingToFixText()
{
    return "Nothing to fix: every letter would be written with all its answers.";
}

std::string numberList(const std::vector<int>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j + 1 < values.size() && values[j + 1] == values[j] + 1)
            ++j;
        if (!text.empty())
            text += ", ";
        text += std::to_string(values[i]);
        if (j > i)
            text += (j == i + 1 ? ", " : "-") + std::to_string(values[j]);
        i = j + 1;
    }
    return text;
}

} // namespace quillomat
