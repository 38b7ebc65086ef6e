#include "ListLines.h"

#include "model/Ascii.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>

namespace quillomat {

namespace {

constexpr std::size_t kMaxNumberDigits = 4;

// A decimal number from 1 without leading zeros, of at most kMaxNumberDigits digits.
std::optional<std::size_t> parseNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > kMaxNumberDigits || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return std::nullopt;
    std::size_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::size_t>(c - '0');
    return value;
}

// The openings and closings of the numbered steps, in the template's form and upper-cased
// by the code page, ready to be compared with a line.
class NumberedSteps
{
public:
    NumberedSteps(PlaceholderForm form, const CodePage& codePage) : m_codePage(codePage)
    {
        const auto& steps = substitutionSteps();
        for (std::size_t s = 0; s < steps.size(); ++s) {
            if (steps[s].numbered)
                m_steps.push_back({s, upper(inForm(steps[s].opening, form)), upper(inForm(steps[s].closing, form)),
                                   firstFilledItem(s)});
        }
        for (const Step& step : m_steps) {
            if (!step.opening.empty())
                m_opens[static_cast<unsigned char>(step.opening.front())] = true;
        }
    }

    std::vector<NumberedPlaceholder> find(std::string_view line) const
    {
        std::vector<NumberedPlaceholder> out;
        for (std::size_t at = 0; at < line.size();) {
            // Most bytes open no placeholder: only those are tried against every step.
            const bool mayOpen = m_opens[static_cast<unsigned char>(m_codePage.upper(line[at]))];
            const std::optional<NumberedPlaceholder> found =
                mayOpen ? placeholderAt(line, at) : std::optional<NumberedPlaceholder>();
            if (found) {
                out.push_back(*found);
                at += found->length;
            } else {
                at += m_codePage.isMultiByte() ? m_codePage.charLength(static_cast<unsigned char>(line[at])) : 1;
            }
        }
        return out;
    }

private:
    struct Step
    {
        std::size_t index;
        std::string opening;
        std::string closing;
        std::size_t firstItem;
    };

    std::string upper(std::string_view text) const
    {
        std::string out;
        out.reserve(text.size());
        for (const char c : text)
            out.push_back(m_codePage.upper(c));
        return out;
    }

    bool matchesAt(std::string_view line, std::size_t at, std::string_view upperPattern) const
    {
        if (line.size() - at < upperPattern.size())
            return false;
        for (std::size_t i = 0; i < upperPattern.size(); ++i) {
            if (m_codePage.upper(line[at + i]) != upperPattern[i])
                return false;
        }
        return true;
    }

    std::optional<NumberedPlaceholder> placeholderAt(std::string_view line, std::size_t at) const
    {
        for (const Step& step : m_steps) {
            if (!matchesAt(line, at, step.opening))
                continue;
            const std::size_t numberAt = at + step.opening.size();
            std::size_t end = numberAt;
            if (end < line.size() && line[end] == '#') {
                ++end;
                while (end < line.size() && (isAsciiDigit(line[end]) || line[end] == '.'))
                    ++end;
            } else {
                while (end < line.size() && isAsciiDigit(line[end]))
                    ++end;
            }
            if (end == numberAt || !matchesAt(line, end, step.closing))
                continue;
            const std::string_view written = line.substr(numberAt, end - numberAt);
            NumberedPlaceholder found;
            found.step = step.index;
            found.offset = at;
            found.length = end + step.closing.size() - at;
            found.numberOffset = numberAt;
            found.numberLength = written.size();
            if (written.front() == '#') {
                const std::optional<ItemRange> range = parseItemRange(written);
                if (!range)
                    continue;
                if (written.size() > 1)
                    found.range = range;
            } else {
                const std::optional<std::size_t> number = parseNumber(written);
                if (!number || *number < step.firstItem)
                    continue;
                found.number = *number;
            }
            return found;
        }
        return std::nullopt;
    }

    const CodePage& m_codePage;
    std::vector<Step> m_steps;
    bool m_opens[256] = {}; // the upper-cased first bytes of the openings
};

// One line of a text and the line break that ends it (empty for a last line without one).
struct TextLine
{
    std::string_view text;
    std::string_view ending;
};

std::vector<TextLine> textLines(std::string_view text)
{
    std::vector<TextLine> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        const std::size_t breakLength = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        out.push_back({text.substr(start, i - start), text.substr(i, breakLength)});
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < text.size())
        out.push_back({text.substr(start), {}});
    return out;
}

// What starts a line as an item of a list: its bullet ("* ", "- ") or its leading tags
// ("<li>"), blanks left out. Empty for a line of running text.
std::string itemPrefix(std::string_view line, bool html)
{
    std::string prefix;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (!html && (c == '*' || c == '-')) {
            prefix += c;
            ++i;
        } else if (html && c == '<') {
            const std::size_t close = line.find('>', i);
            if (close == std::string_view::npos)
                break;
            prefix += line.substr(i, close - i + 1);
            i = close + 1;
        } else {
            break;
        }
    }
    // A line of tags only ("<ul>") frames items but is none.
    return i < line.size() ? prefix : std::string();
}

// True when the item line `number` (1-based) of `lines` has a neighbour item of the same form
// that is no item line itself: the frame around the list holds that item even when the list
// is empty.
bool hasNeighbourItem(const std::vector<std::string_view>& lines, const std::set<int>& itemLines, int number, bool html)
{
    const std::string prefix = itemPrefix(lines[static_cast<std::size_t>(number - 1)], html);
    if (prefix.empty())
        return false;
    for (const int step : {-1, 1}) {
        int n = number + step;
        while (itemLines.contains(n))
            n += step;
        if (n >= 1 && n <= static_cast<int>(lines.size()) &&
            itemPrefix(lines[static_cast<std::size_t>(n - 1)], html) == prefix)
            return true;
    }
    return false;
}

std::optional<RepeatedLine> repeatedLine(int number, const std::vector<NumberedPlaceholder>& found)
{
    RepeatedLine line;
    line.line = number;
    std::optional<ItemRange> written;
    for (const NumberedPlaceholder& placeholder : found) {
        if (!placeholder.isList())
            continue;
        line.lists.push_back(placeholder);
        if (!placeholder.range)
            continue;
        if (!written)
            written = placeholder.range;
        else if (*written != *placeholder.range)
            line.conflictingRanges = true;
    }
    if (line.lists.empty())
        return std::nullopt;
    line.range = written.value_or(ItemRange{});
    return line;
}

// The item numbers a list placeholder of a repeated line is written for: from the line's
// range (and the list's first filled item) up to the list's last item, counted once per line.
struct ItemSpan
{
    std::size_t first = 1;
    std::size_t last = 0; // below first when there is none

    bool holds(std::size_t number) const { return number >= first && number <= last; }
};

ItemSpan itemSpan(const NumberedPlaceholder& placeholder, const ItemRange& range, const ProjectRecord& record)
{
    const std::size_t count = record.itemCount(substitutionSteps()[placeholder.step].answer);
    return {std::max(range.first, firstFilledItem(placeholder.step)),
            range.last ? std::min(*range.last, count) : count};
}

} // namespace

std::optional<ItemRange> parseItemRange(std::string_view spec)
{
    if (spec.empty() || spec.front() != '#')
        return std::nullopt;
    spec.remove_prefix(1);
    if (spec.empty())
        return ItemRange{};
    const std::size_t dots = spec.find("..");
    if (dots == std::string_view::npos || spec.size() == 2)
        return std::nullopt;
    const std::string_view first = spec.substr(0, dots);
    const std::string_view last = spec.substr(dots + 2);
    ItemRange range;
    if (!first.empty()) {
        const std::optional<std::size_t> value = parseNumber(first);
        if (!value)
            return std::nullopt;
        range.first = *value;
    }
    if (!last.empty()) {
        range.last = parseNumber(last);
        if (!range.last || *range.last < range.first)
            return std::nullopt;
    }
    return range;
}

std::string rangeText(const ItemRange& range)
{
    std::string out = "#";
    if (range.first == 1 && !range.last)
        return out;
    if (range.first != 1)
        out += std::to_string(range.first);
    out += "..";
    if (range.last)
        out += std::to_string(*range.last);
    return out;
}

std::size_t firstFilledItem(std::size_t step)
{
    const auto& steps = substitutionSteps();
    const SubstitutionStep& numbered = steps.at(step);
    std::size_t number = 1;
    for (;; ++number) {
        const std::string written =
            std::string(numbered.opening) + std::to_string(number) + std::string(numbered.closing);
        const bool takenBefore =
            std::any_of(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(step),
                        [&](const SubstitutionStep& s) { return !s.numbered && s.opening == written; });
        if (!takenBefore)
            return number;
    }
}

std::vector<NumberedPlaceholder> numberedPlaceholders(std::string_view line, PlaceholderForm form,
                                                      const CodePage& codePage)
{
    return NumberedSteps(form, codePage).find(line);
}

TemplateLists templateLists(std::string_view text, PlaceholderForm form, const CodePage& codePage)
{
    const NumberedSteps steps(form, codePage);
    TemplateLists out;
    int number = 0;
    for (const TextLine& line : textLines(text)) {
        ++number;
        const std::vector<NumberedPlaceholder> found = steps.find(line.text);
        for (const NumberedPlaceholder& placeholder : found) {
            if (!placeholder.isList())
                out.fixed.push_back({number, placeholder.step, placeholder.number});
        }
        if (std::optional<RepeatedLine> repeated = repeatedLine(number, found))
            out.repeated.push_back(std::move(*repeated));
    }
    return out;
}

std::vector<bool> itemsStandAlone(std::string_view text, const TemplateLists& lists, PlaceholderForm form)
{
    std::vector<bool> alone;
    if (lists.repeated.empty())
        return alone;
    std::vector<std::string_view> lines;
    for (const TextLine& line : textLines(text))
        lines.push_back(line.text);
    std::set<int> itemLines;
    for (const RepeatedLine& line : lists.repeated)
        itemLines.insert(line.line);
    for (const RepeatedLine& line : lists.repeated)
        alone.push_back(!hasNeighbourItem(lines, itemLines, line.line, form == PlaceholderForm::Html));
    return alone;
}

std::vector<std::size_t> writtenNumbers(const RepeatedLine& line, const ProjectRecord& record)
{
    // The union of the lists' spans, which may overlap or leave gaps between them.
    std::vector<ItemSpan> spans;
    for (const NumberedPlaceholder& placeholder : line.lists) {
        const ItemSpan span = itemSpan(placeholder, line.range, record);
        if (span.first <= span.last)
            spans.push_back(span);
    }
    std::sort(spans.begin(), spans.end(), [](const ItemSpan& a, const ItemSpan& b) { return a.first < b.first; });
    std::vector<std::size_t> numbers;
    std::size_t next = 1;
    for (const ItemSpan& span : spans) {
        for (std::size_t n = std::max(next, span.first); n <= span.last; ++n)
            numbers.push_back(n);
        next = std::max(next, span.last + 1);
    }
    return numbers;
}

namespace {

// Counts what it is given instead of keeping it: the size of a text before it is built.
struct ByteCount
{
    std::size_t bytes = 0;
    void append(std::string_view text) { bytes += text.size(); }
    std::size_t size() const { return bytes; }
};

// Writes the text with its repeated lines written out into `out` (a string or a ByteCount);
// false as soon as it passes `limit` bytes. Only a line that holds a "#" can be a repeated
// one: the text between such lines is written as it stands, in one piece.
template <typename Out>
bool writeListLines(Out& out, std::string_view text, const NumberedSteps& steps, const ProjectRecord& record,
                    std::size_t limit)
{
    std::size_t done = 0; // the text before this is written
    for (std::size_t hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', done)) {
        // The line around the "#", cut as textLines() cuts: at CR LF, a lone CR or a lone LF.
        const std::size_t before = text.find_last_of("\r\n", hash);
        const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
        const std::size_t end = std::min(text.find_first_of("\r\n", hash), text.size());
        const std::size_t breakLength =
            end == text.size() ? 0 : (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        const TextLine line{text.substr(start, end - start), text.substr(end, breakLength)};
        out.append(text.substr(done, start - done));
        done = end + breakLength;
        const std::optional<RepeatedLine> repeated = repeatedLine(0, steps.find(line.text));
        if (!repeated) {
            out.append(line.text);
            out.append(line.ending);
            if (out.size() > limit)
                return false;
            continue;
        }
        const std::vector<std::size_t> numbers = writtenNumbers(*repeated, record);
        std::vector<ItemSpan> spans;
        for (const NumberedPlaceholder& placeholder : repeated->lists)
            spans.push_back(itemSpan(placeholder, repeated->range, record));
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const std::string itemNumber = std::to_string(numbers[i]);
            std::size_t from = 0;
            for (std::size_t k = 0; k < repeated->lists.size(); ++k) {
                const NumberedPlaceholder& placeholder = repeated->lists[k];
                if (spans[k].holds(numbers[i])) {
                    out.append(line.text.substr(from, placeholder.numberOffset - from));
                    out.append(itemNumber);
                    from = placeholder.numberOffset + placeholder.numberLength;
                } else {
                    out.append(line.text.substr(from, placeholder.offset - from));
                    from = placeholder.offset + placeholder.length;
                }
            }
            out.append(line.text.substr(from));
            // A last line without a line break still needs one between its copies.
            if (!line.ending.empty())
                out.append(line.ending);
            else if (i + 1 < numbers.size())
                out.append("\r\n");
            if (out.size() > limit)
                return false;
        }
    }
    out.append(text.substr(done));
    return out.size() <= limit;
}

} // namespace

std::optional<std::string> expandListLines(std::string_view text, PlaceholderForm form, const ProjectRecord& record,
                                           const CodePage& codePage, std::size_t limit)
{
    if (text.size() > limit)
        return std::nullopt;
    // Every list placeholder holds a "#": a text without one is left as it is, byte for byte.
    if (text.find('#') == std::string_view::npos)
        return std::string(text);
    const NumberedSteps steps(form, codePage);
    // Counted first, so that a text past the limit is refused without being built and the
    // text is built into memory of its own size.
    ByteCount count;
    if (!writeListLines(count, text, steps, record, limit))
        return std::nullopt;
    std::string out;
    out.reserve(count.size());
    writeListLines(out, text, steps, record, limit);
    return out;
}

} // namespace quillomat
