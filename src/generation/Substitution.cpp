#include "Substitution.h"

#include "generation/FlatSubstitution.h"
#include "model/Ascii.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quillomat {

namespace {

using detail::kNoLimit;
using detail::Replaced;

// The steps run in record order, each row's spellings in the order the row gives them, with
// one exception stated here: the numbered steps of a field listed below run right after the
// steps of the field it names instead of in its own place. The one-line bonus answers thus
// run before the numbered bonus steps, so items 1 and 2 of Bonuses and of BonusesDescriptions
// find their placeholders already filled. The closing text after a number (">",
// " description>", " consequence>") keeps item 1 from matching item 10 and up.
struct MovedSteps
{
    Field field;
    Field runsAfter;
};

constexpr std::array<MovedSteps, 1> kMovedSteps{{
    {Field::BonusesDescriptions, Field::bonus_2_description},
}};

constexpr bool isMoved(Field field)
{
    for (const MovedSteps& moved : kMovedSteps) {
        if (moved.field == field)
            return true;
    }
    return false;
}

using Steps = std::array<SubstitutionStep, kSubstitutionStepCount>;

constexpr void appendSteps(Steps& steps, std::size_t& count, const FieldInfo& info)
{
    for (std::size_t i = 0; i < placeholderCount(info); ++i) {
        const std::string_view spelling = placeholderSpelling(info, i);
        const std::size_t hash = spelling.find('#');
        if (hash == npos)
            steps[count++] = {spelling, "", info.field, false};
        else
            steps[count++] = {spelling.substr(0, hash), spelling.substr(hash + 1), info.field, true};
    }
}

constexpr Steps deriveSteps()
{
    Steps steps{};
    std::size_t count = 0;
    for (const FieldInfo& info : kCatalogue) {
        if (!isMoved(info.field))
            appendSteps(steps, count, info);
        for (const MovedSteps& moved : kMovedSteps) {
            if (moved.runsAfter == info.field)
                appendSteps(steps, count, fieldInfo(moved.field));
        }
    }
    return steps;
}

// A moved field runs later, never earlier, than its own place, and after a field that has steps.
constexpr bool movesGoForward()
{
    for (const MovedSteps& moved : kMovedSteps) {
        if (moved.runsAfter <= moved.field || placeholderCount(fieldInfo(moved.runsAfter)) == 0 ||
            isMoved(moved.runsAfter))
            return false;
    }
    return true;
}
static_assert(movesGoForward());

constexpr Steps kSteps = deriveSteps();

// A pattern prepared for matching without regard to case: upper-cased once, with the set
// of bytes that can stand at its start (a letter's two cases, or more where the code page
// maps several bytes to one upper-case form).
class Pattern
{
public:
    Pattern(std::string_view pattern, const CodePage& codePage) : m_codePage(codePage)
    {
        char* upper = m_inline.data();
        if (pattern.size() > m_inline.size()) {
            m_long.resize(pattern.size());
            upper = m_long.data();
        }
        for (std::size_t i = 0; i < pattern.size(); ++i)
            upper[i] = codePage.upper(pattern[i]);
        m_upper = std::string_view(upper, pattern.size());
        if (m_upper.empty())
            return;
        const char first = pattern.front();
        char c = first;
        do {
            m_starts[static_cast<unsigned char>(c)] = true;
            if (m_startCount < m_startBytes.size())
                m_startBytes[m_startCount] = c;
            ++m_startCount;
            c = codePage.nextSameUpper(c);
        } while (c != first);
    }

    // The upper-cased text lives in the pattern itself.
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    std::size_t size() const { return m_upper.size(); }
    bool empty() const { return m_upper.empty(); }
    const CodePage& codePage() const { return m_codePage; }

    // Whether the pattern stands at `at`; the byte at `at` is taken to be a start byte.
    bool matchesAt(std::string_view text, std::size_t at) const
    {
        if (text.size() - at < m_upper.size())
            return false;
        for (std::size_t i = 1; i < m_upper.size(); ++i) {
            if (m_codePage.upper(text[at + i]) != m_upper[i])
                return false;
        }
        return true;
    }

    // Whether the pattern stands at `at`, its first byte included.
    bool matchesFullyAt(std::string_view text, std::size_t at) const
    {
        if (m_upper.empty())
            return true;
        return at < text.size() && m_starts[static_cast<unsigned char>(text[at])] && matchesAt(text, at);
    }

private:
    friend class Scanner;

    const CodePage& m_codePage;
    std::array<char, 64> m_inline; // the upper-cased pattern when it fits, as placeholders do
    std::string m_long;            // else here
    std::string_view m_upper;
    std::array<bool, 256> m_starts{};
    std::array<char, 2> m_startBytes{};
    std::size_t m_startCount = 0;
};

// One pass over one text looking for a pattern, front to back. Start bytes are found with
// memchr (one search per case of the first byte, each remembered until passed), so most of
// the text is skipped at memory speed. In a multi-byte code page the character boundaries
// are walked from the start of the text alongside: a candidate inside a character is no
// occurrence, whatever the value of the byte there.
class Scanner
{
public:
    // `mayHoldLeadBytes` false promises that no byte of the text starts a multi-byte
    // character, so that every byte is one and no boundaries need walking.
    Scanner(const Pattern& pattern, std::string_view text, bool mayHoldLeadBytes = true)
        : m_pattern(pattern), m_text(text)
    {
        const CodePage& page = pattern.codePage();
        m_multiByte = page.isMultiByte() && mayHoldLeadBytes;
        m_asciiIsSingle = page.asciiIsSingle();
    }

    // The first occurrence that begins at or after `from`, or npos. Calls must come with
    // `from` never decreasing.
    std::size_t find(std::size_t from)
    {
        if (m_pattern.empty() || m_text.size() < m_pattern.size())
            return npos;
        const std::size_t lastStart = m_text.size() - m_pattern.size();
        while (from <= lastStart) {
            const std::size_t at = nextStartByte(from);
            if (at > lastStart)
                return npos;
            if (m_multiByte && !isCharStart(at)) {
                from = m_boundary;
                continue;
            }
            if (m_pattern.matchesAt(m_text, at))
                return at;
            from = at + 1;
        }
        return npos;
    }

private:
    std::size_t nextStartByte(std::size_t from)
    {
        const std::size_t count = m_pattern.m_startCount;
        if (count == 1 || count == 2) {
            std::size_t best = npos;
            for (std::size_t i = 0; i < count; ++i) {
                if (!m_known[i] || m_next[i] < from) {
                    m_next[i] = memchrFrom(m_pattern.m_startBytes[i], from);
                    m_known[i] = true;
                }
                best = std::min(best, m_next[i]);
            }
            return best;
        }
        for (std::size_t i = from; i < m_text.size(); ++i) {
            if (m_pattern.m_starts[static_cast<unsigned char>(m_text[i])])
                return i;
        }
        return m_text.size();
    }

    std::size_t memchrFrom(char c, std::size_t from) const
    {
        const void* hit = std::memchr(m_text.data() + from, c, m_text.size() - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - m_text.data()) : m_text.size();
    }

    // Walks the character boundaries up to `at`; true when one falls exactly on it. Runs of
    // eight ASCII bytes are skipped at once where the code page makes every ASCII byte a
    // character of its own.
    bool isCharStart(std::size_t at)
    {
        const CodePage& page = m_pattern.codePage();
        const char* data = m_text.data();
        while (m_boundary < at) {
            if (m_asciiIsSingle && at - m_boundary >= 8) {
                std::uint64_t word;
                std::memcpy(&word, data + m_boundary, sizeof word);
                if ((word & 0x8080808080808080ULL) == 0) {
                    m_boundary += 8;
                    continue;
                }
            }
            m_boundary += page.charLength(static_cast<unsigned char>(data[m_boundary]));
        }
        return m_boundary == at;
    }

    const Pattern& m_pattern;
    std::string_view m_text;
    bool m_multiByte = false;
    bool m_asciiIsSingle = true;
    std::size_t m_boundary = 0;
    std::array<std::size_t, 2> m_next{};
    std::array<bool, 2> m_known{};
};

// Builds the replaced text into `out` in one pass. Leaves `out` alone and says so when the
// pattern does not occur; stops as soon as the text would pass `limit` bytes.
Replaced replaceInto(std::string_view text, const Pattern& pattern, std::string_view replacement, std::string& out,
                     bool mayHoldLeadBytes = true, std::size_t limit = kNoLimit)
{
    Scanner scanner(pattern, text, mayHoldLeadBytes);
    std::size_t at = scanner.find(0);
    if (at == npos)
        return Replaced::None;
    out.clear();
    out.reserve(
        std::min(limit, text.size() + (replacement.size() > pattern.size() ? replacement.size() - pattern.size() : 0)));
    std::size_t from = 0;
    do {
        // What is built so far, this replacement and the rest of the text: while every
        // replacement adds bytes, the letter holds at least that much in the end.
        if (replacement.size() > pattern.size() &&
            out.size() + (at - from) + replacement.size() + (text.size() - at - pattern.size()) > limit)
            return Replaced::TooLarge;
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + pattern.size();
        at = scanner.find(from);
    } while (at != npos);
    out.append(text.substr(from));
    return Replaced::Some;
}

// The smallest N with after < N <= limit such that opening N closing occurs in `text`
// (starting on a character, compared as the replacement compares), or 0 if none does.
std::size_t smallestNumberAfter(std::string_view text, const Pattern& opening, const Pattern& closing,
                                std::size_t after, std::size_t limit, bool mayHoldLeadBytes)
{
    const CodePage& page = opening.codePage();
    const std::size_t maxDigits = detail::decimalDigits(limit);
    std::size_t best = 0;
    Scanner scanner(opening, text, mayHoldLeadBytes);
    for (std::size_t at = scanner.find(0); at != npos; at = scanner.find(at + 1)) {
        const std::size_t digitsAt = at + opening.size();
        std::size_t value = 0;
        // Every digit prefix is tried, not only the longest run: a closing text that began
        // with a digit would otherwise hide a match.
        for (std::size_t d = 0; d < maxDigits && digitsAt + d < text.size(); ++d) {
            const char digit = page.upper(text[digitsAt + d]);
            if (digit < '0' || digit > '9' || (d == 0 && digit == '0'))
                break;
            value = value * 10 + static_cast<std::size_t>(digit - '0');
            if (value > limit)
                break;
            if (value > after && (best == 0 || value < best) && closing.matchesFullyAt(text, digitsAt + d + 1)) {
                best = value;
                if (best == after + 1)
                    return best;
            }
        }
    }
    return best;
}

// Applying item N is a no-op when its placeholder does not occur, so rather than trying
// every N up to the item count (thousands of passes for a long list) only the numbers that
// the current text names are applied, smallest first. Each application can bring new
// placeholders in (an item may hold one, or complete one across its edge), so the text is
// searched again after it; numbers at or below the last one applied are never revisited,
// exactly as with the plain run of N = 1, 2, ... in order. Numbers up to `after` count as
// applied already. False when the text would pass `limit` bytes.
bool applyNumbered(std::string& text, std::string_view opening, std::string_view closing,
                   std::span<const std::string_view> items, const CodePage& codePage, std::string& scratch,
                   bool mayHoldLeadBytes = true, std::size_t after = 0, std::size_t limit = kNoLimit)
{
    if (items.size() <= after)
        return true;
    const Pattern openingPattern(opening, codePage);
    const Pattern closingPattern(closing, codePage);
    if (openingPattern.empty()) {
        for (std::size_t n = after + 1; n <= items.size(); ++n) {
            const Pattern pattern(std::to_string(n).append(closing), codePage);
            const Replaced replaced = replaceInto(text, pattern, items[n - 1], scratch, mayHoldLeadBytes, limit);
            if (replaced == Replaced::TooLarge)
                return false;
            if (replaced == Replaced::Some)
                text.swap(scratch);
        }
        return true;
    }
    std::size_t applied = after;
    for (;;) {
        const std::size_t n =
            smallestNumberAfter(text, openingPattern, closingPattern, applied, items.size(), mayHoldLeadBytes);
        if (n == 0)
            return true;
        std::string placeholder(opening);
        placeholder.append(std::to_string(n)).append(closing);
        const Replaced replaced =
            replaceInto(text, Pattern(placeholder, codePage), items[n - 1], scratch, mayHoldLeadBytes, limit);
        if (replaced == Replaced::TooLarge)
            return false;
        if (replaced == Replaced::Some)
            text.swap(scratch);
        applied = n;
    }
}

} // namespace

const std::array<SubstitutionStep, kSubstitutionStepCount>& substitutionSteps()
{
    return kSteps;
}

std::string inForm(std::string_view textForm, PlaceholderForm form)
{
    if (form == PlaceholderForm::Text)
        return std::string(textForm);
    std::string out;
    out.reserve(textForm.size() + 6);
    for (const char c : textForm) {
        if (c == '<')
            out.append("&lt;");
        else if (c == '>')
            out.append("&gt;");
        else
            out.push_back(c);
    }
    return out;
}

std::string answerInForm(std::string_view answer, PlaceholderForm form, const CodePage& codePage)
{
    std::string out;
    detail::appendAnswerInForm(out, answer, form, codePage);
    return out;
}

std::string replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                       const CodePage& codePage)
{
    std::string out;
    if (!replaceAllInto(text, pattern, replacement, codePage, out))
        out.assign(text);
    return out;
}

bool replaceAllInto(std::string_view text, std::string_view pattern, std::string_view replacement,
                    const CodePage& codePage, std::string& out)
{
    return replaceInto(text, Pattern(pattern, codePage), replacement, out) != Replaced::None;
}

std::string replaceNumbered(std::string_view text, std::string_view opening, std::string_view closing,
                            std::span<const std::string_view> items, const CodePage& codePage)
{
    std::string out(text);
    std::string scratch;
    applyNumbered(out, opening, closing, items, codePage, scratch);
    return out;
}

namespace detail {

const StepTexts& stepTexts(PlaceholderForm form)
{
    auto make = [](PlaceholderForm textsForm) {
        StepTexts texts;
        for (const SubstitutionStep& step : kSteps) {
            texts.opening.push_back(inForm(step.opening, textsForm));
            texts.closing.push_back(inForm(step.closing, textsForm));
        }
        return texts;
    };
    static const StepTexts text = make(PlaceholderForm::Text);
    static const StepTexts html = make(PlaceholderForm::Html);
    return form == PlaceholderForm::Html ? html : text;
}

void appendAnswerInForm(std::string& out, std::string_view answer, PlaceholderForm form, const CodePage& codePage)
{
    if (form == PlaceholderForm::Text || answer.find_first_of("&<>\"'") == std::string_view::npos) {
        out.append(answer);
        return;
    }
    out.reserve(out.size() + answer.size() + answer.size() / 8 + 8);
    for (std::size_t i = 0; i < answer.size();) {
        const std::size_t length = std::max<std::size_t>(1, codePage.charLength(static_cast<unsigned char>(answer[i])));
        if (length > 1) {
            out.append(answer.substr(i, length));
            i += length;
            continue;
        }
        switch (answer[i]) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\'':
            out.append("&#39;");
            break;
        default:
            out.push_back(answer[i]);
        }
        ++i;
    }
}

bool holdsLeadByte(std::string_view text, const CodePage& codePage)
{
    return codePage.isMultiByte() && std::any_of(text.begin(), text.end(), [&](char c) {
               return codePage.charLength(static_cast<unsigned char>(c)) > 1;
           });
}

bool runFlatSteps(std::string& text, std::span<const FlatStep> steps, std::size_t first, std::size_t after,
                  const CodePage& codePage, std::size_t limit)
{
    std::string scratch;
    // The text only ever holds bytes of the template and of the answers put in. While none
    // of them starts a multi-byte character, every byte is a character of its own and the
    // searches need not walk the character boundaries, which would cost a pass per step.
    bool mayHoldLeadBytes = holdsLeadByte(text, codePage);
    for (std::size_t i = first; i < steps.size(); ++i) {
        const FlatStep& step = steps[i];
        for (const std::string_view answer : step.answers)
            mayHoldLeadBytes = mayHoldLeadBytes || holdsLeadByte(answer, codePage);
        if (step.numbered) {
            if (!applyNumbered(text, step.opening, step.closing, step.answers, codePage, scratch, mayHoldLeadBytes,
                               i == first ? after : 0, limit))
                return false;
            continue;
        }
        if (i == first && after > 0)
            continue;
        const Replaced replaced =
            replaceInto(text, Pattern(step.opening, codePage), step.answers.front(), scratch, mayHoldLeadBytes, limit);
        if (replaced == Replaced::TooLarge)
            return false;
        if (replaced == Replaced::Some)
            text.swap(scratch);
    }
    return text.size() <= limit;
}

} // namespace detail

} // namespace quillomat
