/*
 * Picks one sentence for each question from a set of templates, and later fills it with the
 * answers of a record. The constructor splits the templates into sentences, merges equal ones by
 * their text, counts the templates that hold each and keeps the best score per question. After
 * that, line() only has to word the forms and replace the placeholders of the kept sentence. Both
 * find placeholders with the same scan and pass over those without a substitution step. The order
 * of the templates matters, since it settles ties.
 */
#include "AnswerContext.h"

#include "generation/Check.h"
#include "generation/PlaceholderScan.h"
#include "generation/TemplateSentences.h"
#include "generation/Wording.h"
#include "model/Ascii.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <unordered_map>
#include <utility>

namespace quillomat {

namespace {

// A list line as the letters write it whatever its range: "<fact #..3>" is "<fact #>".
std::string withoutRanges(std::string_view text, const CodePage& codePage)
{
    std::string out;
    std::size_t at = 0;
    for (const ScannedPlaceholder& found : scanPlaceholders(text, PlaceholderForm::Text, codePage)) {
        // A skipped placeholder is not lost: at stays where it was, so the next append copies it
        // along with the text around it.
        if (!found.step || !found.itemLine || namedByOpening(text, found.offset))
            continue;
        const SubstitutionStep& step = substitutionSteps()[*found.step];
        out.append(text.substr(at, found.offset - at));
        out.append(step.opening).append("#").append(step.closing);
        at = found.offset + found.length;
    }
    out.append(text.substr(at));
    return out;
}

// Whether a sentence says something besides its placeholders: two words at least.
bool hasWords(std::string_view text, const CodePage& codePage)
{
    std::size_t words = 0;
    std::size_t at = 0;
    // Counts the runs of ASCII letters from at up to the next placeholder. Anything else ends a
    // word, so "don't" makes two, and each call starts outside a word, so letters on either side
    // of a placeholder are never joined.
    const auto count = [&](std::size_t to) {
        bool inWord = false;
        for (; at < to; ++at) {
            const bool letter = isAsciiLetter(text[at]);
            words += letter && !inWord ? 1 : 0;
            inWord = letter;
        }
    };
    for (const ScannedPlaceholder& found : scanPlaceholders(text, PlaceholderForm::Text, codePage)) {
        count(found.offset);
        at = found.offset + found.length;
    }
    count(text.size());
    return words >= 2;
}

} // namespace

AnswerContexts::AnswerContexts(const std::vector<TemplateText>& templates, const CodePage& codePage)
{
    struct Entry
    {
        TemplateSentence unit;
        std::size_t letters = 0;
        // The template that last counted this sentence, so that a repeat within the same template
        // adds nothing to letters.
        std::size_t lastTemplate = npos;
    };
    std::vector<Entry> entries; // in the order first seen
    std::unordered_map<std::string, std::size_t> byKey;
    for (std::size_t t = 0; t < templates.size(); ++t) {
        const std::string text = plainTemplateText(templates[t].bytes, templates[t].kind);
        for (TemplateSentence& unit : templateSentences(text, codePage)) {
            // The ranges go before the text becomes the key; otherwise the same list line with
            // "#..3" in one template and "#..5" in another would be counted as two sentences.
            if (unit.listLine)
                unit.text = withoutRanges(unit.text, codePage);
            // entries.size() is the index a new sentence is about to get; for a known one the
            // stored index is kept. The map copies the key, so the unit can still be moved into
            // entries.
            const auto [found, added] = byKey.try_emplace(unit.text, entries.size());
            if (added)
                entries.push_back({std::move(unit), 0, npos});
            Entry& entry = entries[found->second];
            if (entry.lastTemplate != t) {
                entry.lastTemplate = t;
                ++entry.letters;
            }
        }
    }

    // The best so far for each question: whether it has words, how many letters share it.
    std::array<std::pair<bool, std::size_t>, kFieldCount> best{};
    for (const Entry& entry : entries) {
        // A list line counts as having words even when it is a bullet and a placeholder only.
        const bool words = entry.unit.listLine || hasWords(entry.unit.text, codePage);
        std::array<bool, kFieldCount> holds{};
        for (const ScannedPlaceholder& found : scanPlaceholders(entry.unit.text, PlaceholderForm::Text, codePage)) {
            if (!found.step)
                continue;
            // On a list line only the item placeholders can claim the sentence for their question;
            // on other lines only placeholders of unnumbered answers can.
            const SubstitutionStep& step = substitutionSteps()[*found.step];
            // A placeholder that only names a form's condition ("[if <bonus 1>: ...]") shows no
            // answer: the sentence says nothing of it.
            const bool fits = !namedByOpening(entry.unit.text, found.offset) &&
                              (entry.unit.listLine ? found.itemLine : !step.numbered);
            if (fits)
                holds[static_cast<std::size_t>(step.answer)] = true;
        }
        for (std::size_t f = 0; f < kFieldCount; ++f) {
            if (!holds[f])
                continue;
            // Pairs compare by their first member first: {true, 1} beats {false, 9}, so words
            // outweigh any number of letters. An equal score is passed over, which leaves the tie
            // to the entry seen first.
            const std::pair<bool, std::size_t> score{words, entry.letters};
            if (!m_choices[f].text.empty() && score <= best[f])
                continue;
            best[f] = score;
            m_choices[f] = {entry.unit.text, entry.letters, entry.unit.listLine, entry.unit.hasForm};
        }
    }
}

std::string AnswerContexts::line(Field field, const ProjectRecord& record, const CodePage& codePage) const
{
    const Choice& chosen = choice(field);
    if (chosen.text.empty())
        return {};
    // The forms are worded before the scan, because the offsets used below must belong to the text
    // that is copied.
    const std::string text =
        chosen.hasForm ? chooseWording(chosen.text, PlaceholderForm::Text, record, codePage) : chosen.text;
    std::size_t item = 0;
    std::size_t shown = 0;
    if (chosen.listLine) {
        item = firstItemShown(field);
        const std::size_t count = record.itemCount(field);
        // With 5 items and item 2 the first one shown, this is 5 - 2 + 1 = 4, and the line ends in
        // "... and 3 more". The comparison keeps the unsigned subtraction from wrapping when the
        // list is shorter than that.
        shown = count >= item ? count - item + 1 : 0;
    }
    std::string out;
    std::size_t at = 0;
    for (const ScannedPlaceholder& found : scanPlaceholders(text, PlaceholderForm::Text, codePage)) {
        if (!found.step)
            continue;
        out.append(text, at, found.offset - at);
        at = found.offset + found.length;
        const SubstitutionStep& step = substitutionSteps()[*found.step];
        std::string_view answer;
        if (!step.numbered) {
            answer = record.text(step.answer);
        } else {
            // Numbers count from one. An item placeholder takes the first item shown, of the
            // line's own question on a list line and of the placeholder's question elsewhere;
            // others take the number written in them. A number outside the list leaves the answer
            // empty.
            const std::size_t number = found.itemLine ? (item > 0 ? item : firstItemShown(step.answer)) : found.number;
            const std::vector<std::string_view> items = record.items(step.answer, codePage);
            if (number >= 1 && number <= items.size())
                answer = items[number - 1];
        }
        if (isUnanswered(answer))
            out.append("[").append(shortName(step.answer)).append("]");
        else
            out.append(answer);
    }
    out.append(text, at);
    if (shown > 1)
        out.append(" ... and ").append(std::to_string(shown - 1)).append(" more");
    return out;
}

std::string shortName(Field field)
{
    const FieldInfo& info = fieldInfo(field);
    if (placeholderCount(info) == 0)
        return std::string(info.name);
    std::string name;
    // Dropping "#" leaves two blanks where it stood in the middle and one where it stood last,
    // hence the collapsing and the trim below: "<fact #>" becomes "fact " and then "fact".
    for (const char c : placeholderSpelling(info, 0)) {
        if (c != '<' && c != '>' && c != '#')
            name += c;
    }
    // "bonus # description" reads "bonus description".
    for (std::size_t twice = name.find("  "); twice != npos; twice = name.find("  "))
        name.erase(twice, 1);
    return std::string(trimmed(name, " "));
}

std::vector<TemplateText> readTemplateTexts(const std::filesystem::path& folder)
{
    std::vector<TemplateText> templates;
    for (const TemplateKind kind : {TemplateKind::Text, TemplateKind::Html}) {
        for (int number = 1; number <= kTemplatesPerKind; ++number) {
            // The try block holds a single template, so a failed read skips that one alone.
            // Exceptions other than FileError leave the function.
            try {
                templates.push_back({readFile(folder / TemplateEntry{number, kind}.fileName()), kind});
            } catch (const FileError&) {
                // A folder of one's own may lack a template: the others still give the lines.
            }
        }
    }
    return templates;
}

} // namespace quillomat
