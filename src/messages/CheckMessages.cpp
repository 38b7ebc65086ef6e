/*
 * Turns the findings of a check into the English sentences a user reads. A finding passes through
 * separate calls: findingGroup chooses the heading it belongs under, findingText words the problem
 * and findingFixText words the repair, while findingCountText sums up a whole list. The wording
 * branches on the finding's kind and, for answers that read badly in their place, on its fit.
 * Nothing is stored between calls, so they may come in any order. Each finding must carry the
 * members its kind needs, because field and letter are dereferenced as they come.
 */
#include "CheckMessages.h"

#include "generation/GenerationRun.h"
#include "generation/PlaceholderScan.h"
#include "messages/Messages.h"
#include "model/Catalogue.h"
#include "platform/FileError.h"

#include <algorithm>
#include <map>
#include <set>

namespace quillomat {

namespace {

// Converts the values to int because numberList takes only a vector of int, while item numbers may
// be held as std::size_t. The order is kept, so the values should come in ascending order for runs
// to be joined.
template <typename T> std::string numbers(const std::vector<T>& values)
{
    std::vector<int> ints;
    for (const T value : values)
        ints.push_back(static_cast<int>(value));
    return numberList(ints);
}

// Only a count of 1 takes the singular; 0 takes the plural, as in "0 items".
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
    // The page's enum value serves as the index into pageCaptions(), so the captions have to stay
    // in the order of that enum.
    const FieldInfo& info = fieldInfo(field);
    return std::string(info.key) + " (" + std::string(pageCaptions()[static_cast<std::size_t>(info.page)]) + ")";
}

// The leading blank and the parentheses are part of the result, so callers append it straight
// after a word and add their own full stop. An error code of zero gives an empty string and the
// sentence closes without a reason.
std::string reason(std::error_code error)
{
    return error ? " (" + systemErrorText(error) + ")" : std::string();
}

std::string quotedAnswer(const std::string& answer)
{
    return "\"" + answer + "\"";
}

// Words a finding of kind AnswerFit; field must be set. The counts come ready in the finding: with
// placesAgainst 1 and places 3 the sentence says "1 of the 3 places".
std::string describeFit(const Finding& finding, QuestionNaming naming)
{
    const std::string where = fieldText(*finding.field, naming) + ": ";
    switch (finding.fit) {
    case AnswerFitProblem::CapitalStart:
        return where + quotedAnswer(finding.answer) + " starts with a capital letter, but " +
               std::to_string(finding.placesAgainst) + " of the " + plural(finding.places, "place", "places") +
               " in the letters put it in the middle of a sentence.";
    case AnswerFitProblem::FinalStop:
        return where + quotedAnswer(finding.answer) + " ends in a full stop, but in " +
               std::to_string(finding.placesAgainst) + " of the " + plural(finding.places, "place", "places") +
               " in the letters the sentence goes on after it.";
    case AnswerFitProblem::ItemStops:
        return where + (finding.withStop == 1 ? "the item ends" : "every item ends") + " in a full stop, but in " +
               std::to_string(finding.placesAgainst) + " of the " + plural(finding.places, "line", "lines") +
               " that show an item the sentence goes on after it.";
    // Each part is added only when both of its counts are above zero, so at least one of the two
    // pairs must be mixed for the sentence to have an ending. With itemCount 3, withStop 2,
    // withoutStop 1 and every item capitalised, it ends "of 3 items, 2 end in a full stop and 1
    // does not."
    case AnswerFitProblem::MixedItems: {
        std::vector<std::string> parts;
        if (finding.withStop > 0 && finding.withoutStop > 0)
            parts.push_back(std::to_string(finding.withStop) + (finding.withStop == 1 ? " ends" : " end") +
                            " in a full stop and " + std::to_string(finding.withoutStop) +
                            (finding.withoutStop == 1 ? " does not" : " do not"));
        if (finding.capitalised > 0 && finding.lowercase > 0)
            parts.push_back(std::to_string(finding.capitalised) + (finding.capitalised == 1 ? " starts" : " start") +
                            " with a capital letter and " + std::to_string(finding.lowercase) +
                            (finding.lowercase == 1 ? " does not" : " do not"));
        std::string text = where + "the items are punctuated unlike each other: of " +
                           plural(finding.itemCount, "item", "items") + ", ";
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "" : "; ") + parts[i];
        return text + ".";
    }
    case AnswerFitProblem::BonusCount:
        return where + quotedAnswer(finding.answer) + " bonuses are stated, but " + std::to_string(finding.itemCount) +
               (finding.itemCount == 1 ? " bonus is" : " bonuses are") +
               " given (bonus 1, bonus 2 and the other bonuses listed).";
    }
    // Reached only by a fit value without a case above; the result is then empty.
    return {};
}

// Which members are read depends on the kind: path and error for folders, templates and letters on
// disk, field for questions and lists, letter and line for places in a template. A finding of a
// new kind needs its case here and, unless it belongs under Run, in findingGroup too.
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
        // Comparing with a std::errc value tests for an equivalent condition, so a system error
        // code that maps to it matches as well. The same holds for the missing template below.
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
        // The number of letters comes from letterNumbers rather than from the size of
        // finding.letters, whose entries are uses.
        const std::size_t used = letterNumbers(finding.letters).size();
        const bool list = fieldInfo(*finding.field).kind == FieldKind::List;
        return fieldText(*finding.field, naming) + ": " + (list ? "no item listed" : "no answer") + ", used by " +
               plural(used, "letter", "letters") + ".";
    }
    // The shift by 20 divides the byte limit by 1048576 and drops any remainder. Here the error
    // code only selects the explanation: file_too_large stands for answers that keep bringing in
    // placeholders, and any other value for sheer length.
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
    case FindingKind::MalformedForm:
        return finding.letter->fileName() + ":" + std::to_string(finding.line) + ": " +
               (finding.formProblem == WordingProblem::Kind::Unclosed
                    ? "this \"[\" opens a wording form that has no \"]\": the letter shows it as written from there on."
                    : "this alternative repeats a label of its form: it is never written.");
    case FindingKind::UnsafeAddress:
        return fieldText(*finding.field, naming) + ": \"" + finding.answer +
               "\" is no http:, https: or mailto: address, so the link of " +
               plural(letterNumbers(finding.letters).size(), "letter", "letters") + " may lead nowhere.";
    case FindingKind::TooFewItems: {
        std::string text =
            fieldText(*finding.field, naming) + ": " + plural(finding.itemCount, "item", "items") + " listed, but ";
        // Letters that name the same missing items are named together.
        std::map<std::vector<std::size_t>, std::set<int>> byNumbers;
        // With 3 items listed, letters 1 and 2 naming item 4 and letter 5 naming items 4 and 5,
        // the map holds {4} with {1, 2} and {4, 5} with {5}. The text becomes "3 items listed, but
        // letters 1, 2 name item 4; letter 5 names items 4, 5." The set keeps the letter numbers
        // sorted and free of duplicates, as numberList needs.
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
    case FindingKind::AnswerFit:
        return describeFit(finding, naming);
    case FindingKind::KeptPlaceholder:
        return finding.letter->fileName() + ":" + std::to_string(finding.line) + ": " + finding.placeholder +
               (finding.placeholderProblem == PlaceholderProblem::Unknown
                    ? " is no placeholder the program knows: it stays in the letter as written."
                    : " is written in the other kind's form: it stays in the letter as written.");
    }
    // The outer switch has no default, so a compiler that checks enum switches can point out a
    // kind without a text. A folder problem without a case also ends here, through the break
    // above, and gives an empty string.
    return {};
}

} // namespace

// Two kinds are divided further: an unanswered list goes to Lists and any other unanswered field
// to Questions, while an answer fit goes to Advice or Answers by its severity. The default takes
// the kinds about folders, files, letter size and an empty choice, so a new kind appears under
// "What stops the run:" until it gets a case.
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
    case FindingKind::MalformedForm:
        return FindingGroup::Placeholders;
    case FindingKind::AnswerFit:
        return severity(finding) == Severity::Advice ? FindingGroup::Advice : FindingGroup::Answers;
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
    case FindingGroup::Advice:
        return "Advice: answers that would read better where the letters put them:";
    }
    return {};
}

std::string findingText(const Finding& finding, QuestionNaming naming)
{
    return describeFinding(finding, naming);
}

// Gives an empty string when there is no fix to offer. The switch looks at fit and not at kind, so
// it relies on hasFix to turn other findings away. The text only describes fixedAnswer, which
// arrives ready made.
std::string findingFixText(const Finding& finding)
{
    if (!hasFix(finding))
        return {};
    std::string what;
    switch (finding.fit) {
    case AnswerFitProblem::CapitalStart:
        what = "lower the first letter";
        break;
    case AnswerFitProblem::FinalStop:
        what = "drop the final full stop";
        break;
    case AnswerFitProblem::ItemStops:
    case AnswerFitProblem::MixedItems: {
        std::vector<std::string> alike;
        // The larger group decides, and ties differ: 2 items with a full stop against 2 without
        // give "none ending in a full stop", while 2 capitals against 2 small letters give "each
        // starting with a capital letter". These rules must agree with the way fixedAnswer was
        // made, or the sentence contradicts the items it quotes.
        if (finding.withStop > 0 && finding.withoutStop > 0)
            alike.push_back(finding.withStop > finding.withoutStop ? "each ending in a full stop"
                                                                   : "none ending in a full stop");
        if (finding.capitalised > 0 && finding.lowercase > 0)
            alike.push_back(finding.capitalised >= finding.lowercase ? "each starting with a capital letter"
                                                                     : "each starting with a small letter");
        // The first items as they would be; the rest are alike.
        // Only the items the letters show: the bonus lists start at their third.
        std::vector<std::string> items;
        std::size_t start = 0;
        const std::string& text = finding.fixedAnswer;
        // Splits fixedAnswer at each CR LF. The loop has no condition of its own because the last
        // line has no break after it and must still be handled before leaving. Blank lines are not
        // quoted but still count, so number remains the line's position: if the first item shown
        // is 3, the lines A, B, C, blank, D give "C" and "D".
        for (std::size_t number = 1;; ++number) {
            std::size_t end = text.find("\r\n", start);
            const bool last = end == std::string::npos;
            const std::string line = text.substr(start, last ? std::string::npos : end - start);
            if (number >= firstItemShown(*finding.field) && !isUnanswered(line))
                items.push_back(quotedAnswer(line));
            if (last)
                break;
            start = end + 2;
        }
        constexpr std::size_t kShown = 3;
        std::string shown;
        // At most three items are quoted and the rest are counted: five items end in " and 2
        // more".
        for (std::size_t i = 0; i < items.size() && i < kShown; ++i)
            shown += (i == 0 ? "" : ", ") + items[i];
        if (items.size() > kShown)
            shown += " and " + std::to_string(items.size() - kShown) + " more";
        if (finding.fit == AnswerFitProblem::ItemStops)
            return "Suggested fix: drop the items' full stops: " + shown + ".";
        // ItemStops has returned by now, so this is MixedItems, and alike must hold at least one
        // entry: front() on an empty vector is undefined. That holds as long as one of the two
        // pairs of counts is mixed.
        return "Suggested fix: make the items alike, " + alike.front() + (alike.size() > 1 ? " and " + alike[1] : "") +
               ": " + shown + ".";
    }
    case AnswerFitProblem::BonusCount:
        what = "state the number given";
        break;
    }
    // Shared ending for the fixes that change a single answer; the cases above only supply the
    // verb phrase.
    return "Suggested fix: " + what + ": " + quotedAnswer(finding.fixedAnswer) + ".";
}

// Every finding whose severity is not Advice counts as a thing to fix. Three findings with one
// piece of advice among them give "2 things to fix and 1 piece of advice." With advice alone the
// text says the letters can be produced, and an empty list takes that same path with "0 pieces of
// advice".
std::string findingCountText(const std::vector<Finding>& findings)
{
    const std::size_t advice = static_cast<std::size_t>(std::count_if(
        findings.begin(), findings.end(), [](const Finding& f) { return severity(f) == Severity::Advice; }));
    const std::size_t toFix = findings.size() - advice;
    const std::string pieces = plural(advice, "piece", "pieces") + " of advice";
    if (toFix == 0)
        return pieces + ": the letters can be produced as they are.";
    const std::string things = plural(toFix, "thing", "things") + " to fix";
    return advice == 0 ? things + "." : things + " and " + pieces + ".";
}

std::string nothingToFixText()
{
    return "Nothing to fix: every letter would be written with all its answers.";
}

// Writes ascending numbers with runs shortened: {1, 2, 3, 5, 6, 9} becomes "1-3, 5, 6, 9". The
// values are neither sorted nor stripped of duplicates here, so a run is found only where
// neighbours rise by exactly one. An empty vector gives an empty string.
std::string numberList(const std::vector<int>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size();) {
        // Moves j to the last value of the run that starts at i; a value standing alone leaves j
        // equal to i.
        std::size_t j = i;
        while (j + 1 < values.size() && values[j + 1] == values[j] + 1)
            ++j;
        if (!text.empty())
            text += ", ";
        text += std::to_string(values[i]);
        // A run of two is written with a comma, since a range would suggest numbers in between;
        // the hyphen starts at three.
        if (j > i)
            text += (j == i + 1 ? ", " : "-") + std::to_string(values[j]);
        // Continues behind the whole run, so no value is written twice and each round moves
        // forward by at least one.
        i = j + 1;
    }
    return text;
}

} // namespace quillomat
