#include "Wording.h"

#include "generation/ListLines.h"
#include "model/Ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace quillomat {

namespace {

enum class Label
{
    If,
    Else,
    One,
    Several,
    None,
};

constexpr std::array<std::pair<std::string_view, Label>, 5> kLabels{{
    {"if", Label::If},
    {"else", Label::Else},
    {"one", Label::One},
    {"several", Label::Several},
    {"none", Label::None},
}};

bool isCount(Label label)
{
    return label == Label::One || label == Label::Several || label == Label::None;
}

bool isDigitOrDot(char c)
{
    return isAsciiDigit(c) || c == '.';
}

bool says(std::string_view answer)
{
    return answer.find_first_not_of(" \t") != std::string_view::npos;
}

// The length of the line break at `at`: 2 for CR LF, 1 for a lone CR or LF, 0 for none.
std::size_t breakAt(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    if (text[at] == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return text[at] == '\n' ? 1 : 0;
}

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Whether the text written so far ends with an empty line and its line break.
bool endsWithEmptyLine(std::string_view out)
{
    if (out.empty() || !isBreak(out.back()))
        return false;
    out.remove_suffix(out.size() >= 2 && out.substr(out.size() - 2) == "\r\n" ? 2 : 1);
    return out.empty() || isBreak(out.back());
}

// What an opening names: the answer it asks about and, for a list, how many items the
// placeholder's range shows.
struct Opening
{
    Label label = Label::If;
    std::size_t length = 0; // from "[" to the ":" included
    Field field{};
    std::size_t step = 0;
    bool list = false;
    ItemRange range;
};

// A substitution step as forms name it: its spelling in one form, upper-cased by one code page.
struct FormStep
{
    std::string opening;
    std::string closing;
    bool numbered;
    Field answer;
    std::size_t firstItem; // numbered steps: the first item that fills anything
};

// The steps in one form and code page, made once and kept while the run's letters ask for the
// same: a template holds many forms, and a run many templates.
const std::vector<FormStep>& formSteps(PlaceholderForm form, const CodePage& page)
{
    struct Cached
    {
        std::array<char, 256> upper{};
        std::vector<FormStep> steps;
    };
    thread_local std::array<Cached, 2> cache;
    Cached& cached = cache[form == PlaceholderForm::Html ? 1 : 0];
    std::array<char, 256> upper{};
    for (int b = 0; b < 256; ++b)
        upper[static_cast<std::size_t>(b)] = page.upper(static_cast<char>(b));
    if (!cached.steps.empty() && cached.upper == upper)
        return cached.steps;
    auto upperCased = [&](std::string text) {
        for (char& c : text)
            c = page.upper(c);
        return text;
    };
    cached.upper = upper;
    cached.steps.clear();
    const auto& steps = substitutionSteps();
    for (std::size_t s = 0; s < steps.size(); ++s)
        cached.steps.push_back({upperCased(inForm(steps[s].opening, form)), upperCased(inForm(steps[s].closing, form)),
                                steps[s].numbered, steps[s].answer, steps[s].numbered ? firstFilledItem(s) : 1});
    return cached.steps;
}

class Chooser
{
public:
    Chooser(std::string_view text, PlaceholderForm form, const CodePage& codePage, const ProjectRecord* record,
            LeftOutLines leftOut)
        : m_text(text), m_page(codePage), m_record(record), m_leftOut(leftOut), m_steps(formSteps(form, codePage))
    {
        for (const char c : inForm("<", form))
            m_start.push_back(codePage.upper(c));
    }

    void run()
    {
        m_out.reserve(m_text.size());
        std::size_t at = 0;
        while (true) {
            const std::size_t j = nextSpecial(at);
            if (j == std::string_view::npos) {
                copy(m_text.size());
                break;
            }
            at = j + 1;
            const char c = m_text[j];
            if (c == '[') {
                const std::optional<Opening> opening = openingAt(j);
                if (!opening)
                    continue;
                if (m_literalDepth > 0 || m_stack.size() >= kMaxFormDepth) {
                    ++m_literalDepth;
                    continue;
                }
                copy(j);
                open(*opening, j);
                at = m_from;
            } else if (c == ']') {
                if (m_literalDepth > 0) {
                    --m_literalDepth;
                    continue;
                }
                if (m_stack.empty())
                    continue;
                copy(j);
                m_from = j + 1;
                const bool lineDue = m_dropAfter > 0 && --m_dropAfter == 0;
                if (!close() && lineDue)
                    dropLine();
                at = m_from;
            } else if (m_literalDepth == 0 && !m_stack.empty()) {
                std::size_t length = 0;
                const std::optional<Label> label = separatorAt(j, length);
                if (!label)
                    continue;
                // One blank before the "|" belongs to the form.
                copy(j > m_from && m_text[j - 1] == ' ' ? j - 1 : j);
                nextAlternative(*label, j);
                m_from = afterColon(j + length);
                at = m_from;
            }
        }
        if (!m_stack.empty()) {
            // A form without its "]": the template stands as written from its "[" on.
            for (const Frame& frame : m_stack)
                problem(WordingProblem::Kind::Unclosed, frame.input);
            m_out.resize(m_stack.front().output);
            m_out.append(m_text.substr(m_stack.front().input));
            m_stack.clear();
        }
    }

    std::string takeText() { return std::move(m_out); }
    std::vector<WordingProblem> takeProblems() { return std::move(m_problems); }

private:
    struct Frame
    {
        std::size_t input = 0;  // the form's "[" in the text
        std::size_t output = 0; // what was written before it
        bool count = false;
        Label chosen = Label::If;
        bool writing = false; // the current alternative is the chosen one, and the form is written
        unsigned labels = 0;  // the labels met so far
    };

    bool matchesAt(std::size_t at, std::string_view upperPattern) const
    {
        if (m_text.size() - at < upperPattern.size())
            return false;
        for (std::size_t i = 0; i < upperPattern.size(); ++i) {
            if (m_page.upper(m_text[at + i]) != upperPattern[i])
                return false;
        }
        return true;
    }

    // The label written at `at`, followed by `end` ("" for the opening's blank, ":" for an
    // alternative's), and its length without `end`.
    std::optional<Label> labelAt(std::size_t at, char end, std::size_t& length) const
    {
        for (const auto& [word, label] : kLabels) {
            if (m_text.size() - at <= word.size() || m_text[at + word.size()] != end)
                continue;
            bool same = true;
            for (std::size_t i = 0; i < word.size() && same; ++i)
                same = asciiLower(m_text[at + i]) == word[i];
            if (same) {
                length = word.size();
                return label;
            }
        }
        return std::nullopt;
    }

    std::optional<Opening> openingAt(std::size_t at) const
    {
        std::size_t labelLength = 0;
        const std::optional<Label> label = labelAt(at + 1, ' ', labelLength);
        if (!label || *label == Label::Else)
            return std::nullopt;
        const std::size_t name = at + 1 + labelLength + 1;
        if (!matchesAt(name, m_start) || name + m_start.size() >= m_text.size())
            return std::nullopt;
        const char first = m_page.upper(m_text[name + m_start.size()]);
        for (std::size_t s = 0; s < m_steps.size(); ++s) {
            const FormStep& step = m_steps[s];
            if (step.opening[m_start.size()] != first || !matchesAt(name, step.opening))
                continue;
            Opening opening;
            opening.label = *label;
            opening.field = step.answer;
            opening.step = s;
            std::size_t end = name + step.opening.size();
            if (step.numbered) {
                const std::size_t number = end;
                if (end >= m_text.size() || m_text[end] != '#')
                    continue;
                while (end < m_text.size() && (end == number || isDigitOrDot(m_text[end])))
                    ++end;
                const std::optional<ItemRange> range = parseItemRange(m_text.substr(number, end - number));
                if (!range || !matchesAt(end, step.closing))
                    continue;
                end += step.closing.size();
                opening.list = true;
                opening.range = *range;
            } else if (isCount(*label)) {
                continue;
            }
            if (end >= m_text.size() || m_text[end] != ':')
                continue;
            opening.length = end + 1 - at;
            return opening;
        }
        return std::nullopt;
    }

    // "|", blanks, a label that fits the innermost form, ":".
    std::optional<Label> separatorAt(std::size_t at, std::size_t& length) const
    {
        std::size_t name = at + 1;
        while (name < m_text.size() && m_text[name] == ' ')
            ++name;
        std::size_t labelLength = 0;
        const std::optional<Label> label = labelAt(name, ':', labelLength);
        if (!label || *label == Label::If || isCount(*label) != m_stack.back().count)
            return std::nullopt;
        length = name + labelLength + 1 - at;
        return label;
    }

    std::size_t afterColon(std::size_t at) const { return at < m_text.size() && m_text[at] == ' ' ? at + 1 : at; }

    // The next "[" at or after `at` that begins a character, and inside a form also the next
    // "]" or "|": outside every form only an opening means anything.
    std::size_t nextSpecial(std::size_t at)
    {
        const bool inForm = !m_stack.empty() || m_literalDepth > 0;
        while (at < m_text.size()) {
            std::size_t j = at;
            if (!inForm) {
                const void* hit = std::memchr(m_text.data() + at, '[', m_text.size() - at);
                if (!hit)
                    return std::string_view::npos;
                j = static_cast<std::size_t>(static_cast<const char*>(hit) - m_text.data());
            } else {
                while (j < m_text.size() && m_text[j] != '[' && m_text[j] != ']' && m_text[j] != '|')
                    ++j;
                if (j == m_text.size())
                    return std::string_view::npos;
            }
            if (!m_page.isMultiByte())
                return j;
            // Walk the characters from the last known start up to the candidate.
            std::size_t pos = m_boundary;
            while (pos < j) {
                std::uint64_t word = 0;
                if (m_page.asciiIsSingle() && j - pos >= sizeof word) {
                    std::memcpy(&word, m_text.data() + pos, sizeof word);
                    if ((word & 0x8080808080808080ULL) == 0) {
                        pos += sizeof word;
                        continue;
                    }
                }
                pos += m_page.charLength(static_cast<unsigned char>(m_text[pos]));
            }
            m_boundary = pos;
            if (pos == j)
                return j;
            at = pos; // the candidate is a byte inside a character
        }
        return std::string_view::npos;
    }

    bool writing() const { return m_stack.empty() || m_stack.back().writing; }

    // Writes the text from m_from up to `to`: all of it where the form writes, only its line
    // breaks where it leaves the text out and the lines are kept.
    void copy(std::size_t to)
    {
        if (to <= m_from)
            return;
        const std::string_view part = m_text.substr(m_from, to - m_from);
        if (writing()) {
            m_out.append(part);
        } else if (m_leftOut == LeftOutLines::Keep) {
            for (const char c : part) {
                if (isBreak(c))
                    m_out.push_back(c);
            }
        }
        m_from = to;
    }

    Label chosenLabel(const Opening& opening) const
    {
        if (!m_record)
            return opening.label;
        std::size_t count = 0;
        if (opening.list) {
            // Counted once per list, so that many forms cost no more than one pass over it.
            std::optional<std::size_t>& counted = m_itemCounts[static_cast<std::size_t>(indexOf(opening.field))];
            if (!counted)
                counted = m_record->itemCount(opening.field);
            const std::size_t items = *counted;
            const std::size_t first = std::max(opening.range.first, m_steps[opening.step].firstItem);
            const std::size_t last = opening.range.last ? std::min(*opening.range.last, items) : items;
            count = last >= first ? last - first + 1 : 0;
        }
        if (opening.label == Label::If)
            return (opening.list ? count > 0 : says(m_record->text(opening.field))) ? Label::If : Label::Else;
        return count == 0 ? Label::None : count == 1 ? Label::One : Label::Several;
    }

    void open(const Opening& opening, std::size_t at)
    {
        Frame frame;
        frame.input = at;
        frame.output = m_out.size();
        frame.count = isCount(opening.label);
        frame.chosen = chosenLabel(opening);
        frame.labels = 1u << static_cast<unsigned>(opening.label);
        frame.writing = writing() && frame.chosen == opening.label;
        m_stack.push_back(frame);
        m_from = afterColon(at + opening.length);
    }

    void nextAlternative(Label label, std::size_t at)
    {
        Frame& frame = m_stack.back();
        const unsigned bit = 1u << static_cast<unsigned>(label);
        const bool repeated = (frame.labels & bit) != 0;
        if (repeated)
            problem(WordingProblem::Kind::DuplicateLabel, at);
        frame.labels |= bit;
        const bool outer = m_stack.size() < 2 || m_stack[m_stack.size() - 2].writing;
        frame.writing = outer && !repeated && frame.chosen == label;
    }

    // Ends the innermost form. True when it wrote nothing on a line of its own, so that the
    // line goes, at once or after the "]" of the forms around it that end on the same line.
    bool close()
    {
        const Frame frame = m_stack.back();
        m_stack.pop_back();
        if (m_leftOut == LeftOutLines::Keep || !writing() || m_out.size() != frame.output)
            return false;
        const bool atLineStart = m_out.empty() || isBreak(m_out.back());
        std::size_t after = m_from;
        std::size_t closers = 0;
        while (closers < m_stack.size() && after < m_text.size() && m_text[after] == ']') {
            ++after;
            ++closers;
        }
        if (!atLineStart || (breakAt(m_text, after) == 0 && after != m_text.size()))
            return false;
        m_dropAfter = closers;
        if (closers == 0)
            dropLine();
        return true;
    }

    // Leaves out the line break at m_from, and the empty line after it when the line before
    // is empty too: a form that wrote nothing leaves no empty line behind.
    void dropLine()
    {
        m_from += breakAt(m_text, m_from);
        if (endsWithEmptyLine(m_out))
            m_from += breakAt(m_text, m_from);
    }

    void problem(WordingProblem::Kind kind, std::size_t at)
    {
        for (; m_counted < at; ++m_counted) {
            if (m_text[m_counted] == '\n' || (m_text[m_counted] == '\r' && breakAt(m_text, m_counted) == 1))
                ++m_line;
        }
        m_problems.push_back({kind, m_line});
    }

    std::string_view m_text;
    const CodePage& m_page;
    const ProjectRecord* m_record;
    LeftOutLines m_leftOut;
    const std::vector<FormStep>& m_steps;
    std::string m_start; // the form's opening of a placeholder, "<" or "&LT;", upper-cased
    mutable std::array<std::optional<std::size_t>, kFieldCount> m_itemCounts{};
    std::vector<Frame> m_stack;
    std::size_t m_literalDepth = 0;
    std::size_t m_boundary = 0;  // a byte where a character starts, at or before the scan
    std::size_t m_dropAfter = 0; // the "]" still to come before a left-out line's break goes
    std::size_t m_from = 0;      // the first byte not yet written or left out
    std::string m_out;
    std::vector<WordingProblem> m_problems;
    std::size_t m_counted = 0;
    int m_line = 1;
};

} // namespace

std::string chooseWording(std::string_view text, PlaceholderForm form, const ProjectRecord& record,
                          const CodePage& codePage, LeftOutLines leftOut)
{
    // Every form opens with "[": a text without one is left as it is, byte for byte.
    if (text.find('[') == std::string_view::npos)
        return std::string(text);
    Chooser chooser(text, form, codePage, &record, leftOut);
    chooser.run();
    return chooser.takeText();
}

std::vector<WordingProblem> wordingProblems(std::string_view text, PlaceholderForm form, const CodePage& codePage)
{
    if (text.find('[') == std::string_view::npos)
        return {};
    Chooser chooser(text, form, codePage, nullptr, LeftOutLines::Keep);
    chooser.run();
    return chooser.takeProblems();
}

} // namespace quillomat
