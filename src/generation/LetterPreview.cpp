#include "LetterPreview.h"

#include "generation/Check.h"
#include "generation/ListLines.h"
#include "generation/PlaceholderScan.h"
#include "generation/TextLines.h"
#include "model/Ascii.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <new>
#include <utility>

namespace quillomat {

namespace {

// A marker goes in front of an unanswered question's answer while the letter is filled a
// second time, and is found again afterwards.
constexpr char kMarkStart = '\x01';
constexpr char kMarkEnd = '\x02';

std::string markerOf(Field field)
{
    return kMarkStart + std::to_string(indexOf(field)) + kMarkEnd;
}

// The field of the marker at the start of `text`, and the marker's length; nothing when
// `text` starts with no marker (a template or an answer may hold the same bytes).
std::optional<Field> markerAt(std::string_view text, std::size_t& length)
{
    int index = -1;
    const char* digits = text.data() + 1;
    const auto [end, error] = std::from_chars(digits, text.data() + text.size(), index);
    if (error != std::errc() || end == text.data() + text.size() || *end != kMarkEnd || index < 0 ||
        static_cast<std::size_t>(index) >= catalogue().size())
        return std::nullopt;
    length = static_cast<std::size_t>(end - text.data()) + 1;
    return catalogue()[static_cast<std::size_t>(index)].field;
}

// The chosen template with a marker, on a line of its own, in place of each item line that
// the answers leave with nothing to write while its items stand alone in their frame (an
// introduction and then nothing): there the letter shows an empty list. Item lines that
// follow other items of the same form ("* <bonus 1>") leave no gap, and neither does a line
// the wording left out for the empty list.
std::string withEmptyListMarkers(const std::string& chosen, PlaceholderForm form, const ProjectRecord& record,
                                 const CodePage& codePage)
{
    const TemplateLists lists = templateLists(chosen, form, codePage);
    const std::vector<bool> alone = itemsStandAlone(chosen, lists, form);
    std::map<int, std::string> gaps; // line number: the markers that replace it
    for (std::size_t r = 0; r < lists.repeated.size(); ++r) {
        const RepeatedLine& line = lists.repeated[r];
        if (!alone[r] || !writtenNumbers(line, record).empty())
            continue;
        std::vector<Field> fields;
        for (const NumberedPlaceholder& list : line.lists) {
            const Field field = substitutionSteps()[list.step].answer;
            if (std::find(fields.begin(), fields.end(), field) == fields.end())
                fields.push_back(field);
        }
        for (const Field field : fields)
            gaps[line.line] += markerOf(field);
    }
    if (gaps.empty())
        return chosen;
    std::string out;
    out.reserve(chosen.size() + gaps.size() * 8);
    int number = 0;
    forEachLine(
        chosen,
        [&](std::string_view line) {
            ++number;
            const auto gap = gaps.find(number);
            out.append(gap == gaps.end() ? line : std::string_view(gap->second));
            out.append("\r\n");
        },
        NulByte::IsText);
    return out;
}

// How many line breaks (CR LF, a lone CR or a lone LF each one) end just before `end`.
std::size_t lineBreaksBefore(std::string_view text, std::size_t end)
{
    std::size_t breaks = 0;
    while (end > 0 && isLineBreak(text[end - 1])) {
        end -= end > 1 && text[end - 1] == '\n' && text[end - 2] == '\r' ? 2 : 1;
        ++breaks;
    }
    return breaks;
}

// Past the line break at `at`, if one starts there.
std::size_t afterLineBreak(std::string_view text, std::size_t at)
{
    if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return at + 2;
    return at < text.size() && isLineBreak(text[at]) ? at + 1 : at;
}

// An HTML title as plain text: the entities a title holds written out, others kept.
std::string plainTitle(std::string_view html)
{
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&lt;", "<"},  {"&gt;", ">"},    {"&amp;", "&"},    {"&quot;", "\""},
        {"&#39;", "'"}, {"&ndash;", "-"}, {"&mdash;", "--"}, {"&nbsp;", " "},
    };
    std::string plain;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                         [&](const auto& e) { return html.substr(i).starts_with(e.first); });
        if (entity == std::end(kEntities)) {
            plain += html[i];
            continue;
        }
        plain += entity->second;
        i += entity->first.size() - 1;
    }
    return plain;
}

} // namespace

LetterPreview previewLetter(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                            const CodePage& codePage)
{
    const PlaceholderForm form = kind == TemplateKind::Text ? PlaceholderForm::Text : PlaceholderForm::Html;
    LetterPreview preview;
    // The wording is chosen once, by the real answers: the markers below would make every
    // unanswered question look answered.
    std::string chosen;
    std::optional<std::string> letter;
    try {
        chosen = chosenTemplate(templateBytes, kind, record, codePage);
        letter = filledLetter(chosen, kind, record, SubstitutionPlan(form, record, codePage), codePage);
    } catch (const std::bad_alloc&) {
        // No memory left for the letter: the run would refuse it just the same.
    }
    if (!letter) {
        preview.tooLarge = true;
        return preview;
    }
    preview.text = *letter;

    // The same letter once more, with a marker where each empty answer goes in. Wrapping only
    // adds line breaks, so counting the bytes other than CR and LF before a marker finds its
    // place in the letter itself, however the marker changed where the lines break.
    ProjectRecord marked = record;
    for (const FieldInfo& info : catalogue()) {
        // The marker goes in front of the answer, which stays: a letter with markers differs
        // from the letter only by the markers and where its lines break.
        if (info.kind == FieldKind::Line && isUnanswered(record.text(info.field)))
            marked.setText(info.field, markerOf(info.field) + record.text(info.field));
    }
    std::optional<std::string> withMarkers;
    try {
        withMarkers = filledLetter(withEmptyListMarkers(chosen, form, record, codePage), kind, marked,
                                   SubstitutionPlan(form, marked, codePage), codePage);
    } catch (const std::bad_alloc&) {
        // The letter is shown without the marks of its missing answers.
    }
    if (withMarkers) {
        std::size_t at = 0;      // into preview.text
        std::size_t counted = 0; // bytes other than CR and LF passed in the letter
        auto advanceTo = [&](std::size_t count) {
            while (at < preview.text.size() && counted < count) {
                if (!isLineBreak(preview.text[at]))
                    ++counted;
                ++at;
            }
        };
        std::size_t seen = 0;
        for (std::size_t i = 0; i < withMarkers->size(); ++i) {
            const std::string_view rest = std::string_view(*withMarkers).substr(i);
            std::optional<Field> field;
            std::size_t length = 0;
            if (rest.front() == kMarkStart)
                field = markerAt(rest, length);
            if (!field) {
                seen += isLineBreak(rest.front()) ? 0 : 1;
                continue;
            }
            advanceTo(seen);
            // A marker at the start of a line stays at the start of that line: as many line
            // breaks are passed in the letter as stand before the marker, not every blank line
            // that follows (the placeholder's own line may be empty in the letter).
            if (i > 0 && isLineBreak((*withMarkers)[i - 1])) {
                for (std::size_t breaks = lineBreaksBefore(*withMarkers, i); breaks > 0; --breaks)
                    at = afterLineBreak(preview.text, at);
            }
            preview.marks.push_back({PreviewMark::Kind::MissingAnswer, at, 0, field});
            i += length - 1;
        }
    }
    for (const ScannedPlaceholder& kept : scanPlaceholders(preview.text, form, codePage))
        preview.marks.push_back({PreviewMark::Kind::KeptPlaceholder, kept.offset, kept.length, std::nullopt});
    std::stable_sort(preview.marks.begin(), preview.marks.end(),
                     [](const PreviewMark& a, const PreviewMark& b) { return a.offset < b.offset; });
    return preview;
}

std::map<int, std::string> letterAngles(std::string_view readme)
{
    std::map<int, std::string> angles;
    for (const std::string& line : splitLines(readme)) {
        // | 7 | Title | Angle | Length | Answers used |
        std::vector<std::string_view> cells;
        std::string_view rest(line);
        if (rest.empty() || rest.front() != '|')
            continue;
        rest.remove_prefix(1);
        for (std::size_t bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|')) {
            cells.push_back(trimmed(rest.substr(0, bar), " \t"));
            rest.remove_prefix(bar + 1);
        }
        if (cells.size() < 3 || cells[0].empty() || !std::all_of(cells[0].begin(), cells[0].end(), isAsciiDigit) ||
            cells[0].size() > 3)
            continue;
        angles[std::stoi(std::string(cells[0]))] = std::string(cells[2]);
    }
    return angles;
}

std::string templateTitle(std::string_view templateBytes, std::size_t limit)
{
    std::string title;
    for (std::size_t i = 0; i < templateBytes.size(); ++i) {
        if (asciiStartsWithIgnoreCase(templateBytes, i, "<title>")) {
            const std::size_t from = i + 7;
            const std::size_t to = templateBytes.find('<', from);
            title =
                plainTitle(trimmed(templateBytes.substr(from, to == std::string_view::npos ? 0 : to - from), " \t"));
            break;
        }
    }
    if (title.empty()) {
        for (const std::string& line : splitLines(templateBytes)) {
            if (!trimmed(line, " \t").empty() && line.front() != '<') {
                title = std::string(trimmed(line, " \t"));
                break;
            }
        }
    }
    if (title.size() > limit)
        title = title.substr(0, limit) + "...";
    return title;
}

} // namespace quillomat
