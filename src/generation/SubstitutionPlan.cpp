#include "generation/FlatSubstitution.h"
#include "generation/Substitution.h"
#include "model/Ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>

// How a letter is filled without a pass over the whole text per step.
//
// Every placeholder begins with the form's opening text ("<" or "&lt;"), whose first byte
// ("<" or "&") is the start byte. The template is cut into pieces at its start bytes once;
// each piece that begins with one is a candidate, and each candidate knows the first
// application (a plain step, or one number of a numbered step, in the order the steps run)
// whose placeholder stands there. The applications then run in order, each touching only
// the candidates waiting for it. An application splices the answer's pieces into the
// chain instead of copying the text, and the letter is joined once at the end.
//
// Why this gives the bytes of the steps run one after the other:
// - An occurrence of a placeholder begins with a start byte, so every occurrence of every
//   step begins at a candidate, and which placeholder stands at a candidate depends only on
//   the bytes from there on.
// - Those bytes change only when a candidate at or after it is replaced. A replacement
//   at a later candidate is within reach only when it lies fewer bytes away than the longest
//   placeholder; the candidates within that reach before it look again (this is how a
//   placeholder that forms across the edge of an answer is found), and so do the candidates
//   an answer brings in. A candidate looks only at the applications still to come: the
//   text an application inserts is not scanned by that application again.
// - Within one text the occurrences of all placeholders never overlap: no placeholder holds
//   the opening text past its first byte, nor ends with the start of it ("&gt;" is no
//   "&lt;"). So an application replaces all its candidates at once, as the step's scan from
//   the start would.
// - A candidate inside a character (after a lead byte of a multi-byte code page) is no
//   occurrence. Every byte a placeholder can match is a character of its own, so an answer
//   that starts on a character start leaves the boundaries after it as they were, unless its
//   last character runs past its end; then the boundaries are walked again from the start.
// The plan checks these properties of the steps and the code page when it is made; where
// one fails, and where a letter would need more pieces than its bytes are worth, the steps
// run one after the other on the flat text instead.

namespace quillomat {

namespace {

using Index = std::uint32_t;
constexpr Index kNone = std::numeric_limits<Index>::max();

// Past this many pieces a letter is finished by the flat steps, whose memory is twice the
// text's whatever the text holds. A piece and its candidate take about 52 bytes: two million
// hold a list of a million items written on lines of their own, at about 100 MB.
constexpr std::size_t kMaxPieces = std::size_t{1} << 21;

// The longest placeholder, number included, that the matcher looks at in one go.
constexpr std::size_t kMaxWindow = 256;

// What a plan takes from the form and the code page alone, made once for each pair that a
// thread meets and shared by the plans made from it.
struct FormPart
{
    FormPart(PlaceholderForm form, const CodePage& codePage);

    PlaceholderForm form;
    CodePage page;
    std::string start; // the opening text, upper-cased
    std::array<bool, 256> isStart{};
    int startByte = -1;                     // the one start byte, when only one byte upper-cases to it
    std::string upperTexts;                 // every step's opening and closing text, upper-cased
    std::vector<std::string_view> openings; // by step, in `upperTexts`
    std::vector<std::string_view> closings;
    bool fast = true; // the properties of the steps that the matcher relies on hold
};

FormPart::FormPart(PlaceholderForm placeholderForm, const CodePage& codePage) : form(placeholderForm), page(codePage)
{
    const std::string opening = inForm("<", form);
    for (const char c : opening)
        start.push_back(page.upper(c));
    int starts = 0;
    char c = opening.front();
    do {
        isStart[static_cast<unsigned char>(c)] = true;
        startByte = static_cast<unsigned char>(c);
        ++starts;
        c = page.nextSameUpper(c);
    } while (c != opening.front());
    if (starts != 1)
        startByte = -1;

    const auto& steps = substitutionSteps();
    const detail::StepTexts& texts = detail::stepTexts(form);
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (const std::string_view text : {std::string_view(texts.opening[i]), std::string_view(texts.closing[i])}) {
            for (const char b : text)
                upperTexts.push_back(page.upper(b));
            ends.push_back(upperTexts.size());
        }
    }
    for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++])
        (i % 2 == 0 ? openings : closings).push_back(std::string_view(upperTexts).substr(from, ends[i] - from));

    // The properties the matcher relies on (see the top of this file).
    std::array<bool, 256> matchable{};
    auto noStartInside = [&](std::string_view text, std::size_t from) {
        for (std::size_t i = from; i < text.size(); ++i) {
            matchable[static_cast<unsigned char>(text[i])] = true;
            if (text[i] != start.front())
                continue;
            const std::size_t common = std::min(text.size() - i, start.size());
            if (text.compare(i, common, start, 0, common) == 0)
                return false;
        }
        return true;
    };
    for (char d = '0'; d <= '9'; ++d) {
        matchable[static_cast<unsigned char>(d)] = true;
        fast = fast && page.upper(d) == d && d != start.front();
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string_view stepOpening = openings[i];
        matchable[static_cast<unsigned char>(stepOpening.front())] = true;
        fast = fast && stepOpening.size() > start.size() && stepOpening.compare(0, start.size(), start) == 0 &&
               noStartInside(stepOpening, 1) && noStartInside(closings[i], 0);
        if (steps[i].numbered)
            fast = fast && !closings[i].empty() && !isAsciiDigit(closings[i].front());
    }
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(page.upper(static_cast<char>(b)));
        if (matchable[u] && page.charLength(static_cast<unsigned char>(b)) != 1)
            fast = false;
    }
}

std::shared_ptr<const FormPart> formPartFor(PlaceholderForm form, const CodePage& page)
{
    thread_local std::vector<std::shared_ptr<const FormPart>> made;
    for (const std::shared_ptr<const FormPart>& part : made) {
        if (part->form == form && part->page == page)
            return part;
    }
    made.push_back(std::make_shared<const FormPart>(form, page));
    return made.back();
}

// The steps made ready for one form and one record.
struct Plan
{
    // One answer as the matcher inserts it, with the start bytes it brings in.
    // The bytes and offsets live in the plan's arrays, so that a list of a million items costs
    // a few words per item besides its bytes.
    struct Answer
    {
        std::string_view bytes;
        std::span<const Index> starts;      // offsets of its start bytes where a placeholder may begin
        std::span<const char> startsOnChar; // whether a character begins there when one begins the answer
        std::size_t overrun = 0;            // bytes past its end that its last character claims
    };

    // One step, upper-cased, in the template's form. Its applications are numbered from
    // `first`: one for a plain step, one per item for a numbered one.
    struct Step
    {
        std::string_view opening; // in the form part's `upperTexts`
        std::string_view closing;
        bool numbered = false;
        Index first = 0;
        Index count = 0;
        std::size_t maxDigits = 0;
    };

    struct Match
    {
        Index application = kNone;
        Index length = 0;
    };

    Plan(PlaceholderForm form, const ProjectRecord& record, const CodePage& codePage);

    Match firstMatch(const char* window, std::size_t size, Index from) const;
    // The steps that fill anything and whose opening text has this byte after the start.
    std::span<const Index> stepsNamed(char byte) const
    {
        const auto b = static_cast<unsigned char>(byte);
        return std::span<const Index>(namedSteps).subspan(namedFrom[b], namedFrom[b + 1u] - namedFrom[b]);
    }
    bool mayBeginPlaceholder(const char* bytes, std::size_t size) const;
    std::optional<std::string> runFlat(std::string text, Index from, std::size_t limit) const;

    CodePage page;
    std::shared_ptr<const FormPart> formPart;
    const std::string& start = formPart->start;
    const std::array<bool, 256>& isStart = formPart->isStart;
    const int& startByte = formPart->startByte;
    std::vector<Step> steps;
    std::vector<Answer> answers; // by application
    std::string answerBytes;     // every answer, one after the other
    std::vector<std::string_view> answerTexts; // by application, for the flat steps
    std::vector<Index> answerStarts;
    std::vector<char> answerStartsOnChar;
    std::vector<detail::FlatStep> flatSteps;
    std::vector<Index> namedSteps;           // the steps that fill anything, by the byte after the opening text
    std::array<std::size_t, 257> namedFrom{}; // where each byte's steps begin in `namedSteps`
    std::size_t window = 0;
    bool fast = true;
};

Plan::Plan(PlaceholderForm form, const ProjectRecord& record, const CodePage& codePage)
    : page(codePage), formPart(formPartFor(form, codePage))
{
    fast = formPart->fast;

    const auto& all = substitutionSteps();
    const detail::StepTexts& texts = detail::stepTexts(form);
    steps.reserve(all.size());
    flatSteps.reserve(all.size());
    std::vector<std::size_t> answerEnds;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SubstitutionStep& step = all[i];
        Step info;
        info.opening = formPart->openings[i];
        info.closing = formPart->closings[i];
        info.numbered = step.numbered;
        info.first = static_cast<Index>(answerEnds.size());
        auto add = [&](std::string_view answer) {
            detail::appendAnswerInForm(answerBytes, answer, form, page);
            answerEnds.push_back(answerBytes.size());
        };
        if (step.numbered) {
            for (const std::string_view item : record.items(step.answer, page))
                add(item);
        } else {
            add(record.text(step.answer));
        }
        info.count = static_cast<Index>(answerEnds.size()) - info.first;
        info.maxDigits = detail::decimalDigits(info.count);
        steps.push_back(info);
        flatSteps.push_back({texts.opening[i], texts.closing[i], step.numbered, {}});
    }
    answers.resize(answerEnds.size());
    answerTexts.resize(answerEnds.size());
    for (std::size_t a = 0, from = 0; a < answers.size(); from = answerEnds[a++]) {
        answers[a].bytes = std::string_view(answerBytes).substr(from, answerEnds[a] - from);
        answerTexts[a] = answers[a].bytes;
    }
    for (std::size_t i = 0; i < steps.size(); ++i)
        flatSteps[i].answers = std::span<const std::string_view>(answerTexts).subspan(steps[i].first, steps[i].count);

    // The longest placeholder, and the steps by the byte after their opening text.
    std::array<std::size_t, 256> namedCount{};
    for (const Step& step : steps) {
        const std::size_t longest =
            step.opening.size() + (step.numbered ? step.maxDigits + 1 + step.closing.size() : 0);
        window = std::max(window, longest);
        if (step.count > 0)
            ++namedCount[static_cast<unsigned char>(step.opening[start.size()])];
    }
    for (std::size_t b = 0; b < 256; ++b)
        namedFrom[b + 1] = namedFrom[b] + namedCount[b];
    namedSteps.resize(namedFrom[256]);
    std::array<std::size_t, 256> namedAt{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].count == 0)
            continue;
        const auto b = static_cast<unsigned char>(steps[i].opening[start.size()]);
        namedSteps[namedFrom[b] + namedAt[b]++] = static_cast<Index>(i);
    }
    fast = fast && window <= kMaxWindow;
    std::vector<std::size_t> startsEnd; // by answer: the end of its starts in answerStarts
    startsEnd.reserve(answers.size());
    std::vector<Index> startBytes;
    for (Answer& answer : answers) {
        const std::string_view bytes = answer.bytes;
        startBytes.clear();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (isStart[static_cast<unsigned char>(bytes[i])])
                startBytes.push_back(static_cast<Index>(i));
        }
        // Only the start bytes where a placeholder may begin become candidates.
        const std::size_t first = answerStarts.size();
        for (std::size_t k = 0; k < startBytes.size(); ++k) {
            const std::size_t end = k + 1 < startBytes.size() ? startBytes[k + 1] : bytes.size();
            if (mayBeginPlaceholder(bytes.data() + startBytes[k], end - startBytes[k]))
                answerStarts.push_back(startBytes[k]);
        }
        answerStartsOnChar.resize(answerStarts.size(), 1);
        startsEnd.push_back(answerStarts.size());
        if (!page.isMultiByte())
            continue;
        std::size_t next = 0;
        for (std::size_t k = first; k < answerStarts.size(); ++k) {
            while (next < answerStarts[k])
                next += page.charLength(static_cast<unsigned char>(bytes[next]));
            answerStartsOnChar[k] = next == answerStarts[k];
        }
        while (next < bytes.size())
            next += page.charLength(static_cast<unsigned char>(bytes[next]));
        answer.overrun = next - bytes.size();
    }
    for (std::size_t a = 0, from = 0; a < answers.size(); from = startsEnd[a++]) {
        answers[a].starts = std::span<const Index>(answerStarts).subspan(from, startsEnd[a] - from);
        answers[a].startsOnChar = std::span<const char>(answerStartsOnChar).subspan(from, startsEnd[a] - from);
    }

    for (const Answer& answer : answers)
        fast = fast && answer.bytes.size() < kNone;
}

// The first application at or after `from` whose placeholder begins the window (the next
// bytes of the text, upper-cased), and how many bytes it spans.
Plan::Match Plan::firstMatch(const char* text, std::size_t size, Index from) const
{
    Match best;
    if (size <= start.size() || std::memcmp(text, start.data(), start.size()) != 0)
        return best;
    for (const Index i : stepsNamed(text[start.size()])) {
        const Step& step = steps[i];
        if (step.first >= best.application)
            break;
        if (step.first + step.count <= from)
            continue;
        const std::size_t opening = step.opening.size();
        if (size < opening || std::memcmp(text, step.opening.data(), opening) != 0)
            continue;
        if (!step.numbered) {
            best = {step.first, static_cast<Index>(opening)};
            continue;
        }
        std::size_t digits = 0;
        std::size_t number = 0;
        while (opening + digits < size && digits <= step.maxDigits && isAsciiDigit(text[opening + digits])) {
            number = number * 10 + static_cast<std::size_t>(text[opening + digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > step.maxDigits || text[opening] == '0' || number > step.count)
            continue;
        const std::size_t closingAt = opening + digits;
        const std::size_t closing = step.closing.size();
        if (size - closingAt < closing || std::memcmp(text + closingAt, step.closing.data(), closing) != 0)
            continue;
        const Index application = step.first + static_cast<Index>(number) - 1;
        if (application >= from && application < best.application)
            best = {application, static_cast<Index>(closingAt + closing)};
    }
    return best;
}

// Whether a placeholder of a step that fills anything may ever begin at a start byte followed
// by `bytes` (the start byte included) up to the next start byte. Those bytes never change
// while the start byte itself is not replaced, because every replacement begins at a start
// byte: a start byte whose bytes already differ from every opening ("&gt;", "<li>") never
// begins a placeholder and needs no watching.
bool Plan::mayBeginPlaceholder(const char* bytes, std::size_t size) const
{
    const std::size_t prefix = std::min(size, start.size());
    for (std::size_t i = 0; i < prefix; ++i) {
        if (page.upper(bytes[i]) != start[i])
            return false;
    }
    if (size <= start.size())
        return true;
    for (const Index i : stepsNamed(page.upper(bytes[start.size()]))) {
        const std::string_view opening = steps[i].opening;
        const std::size_t common = std::min(size, opening.size());
        std::size_t k = start.size() + 1;
        while (k < common && page.upper(bytes[k]) == opening[k])
            ++k;
        if (k == common)
            return true;
    }
    return false;
}

// Runs application `from` and every later one on the flat text.
std::optional<std::string> Plan::runFlat(std::string text, Index from, std::size_t limit) const
{
    std::size_t i = 0;
    while (i < steps.size() && steps[i].first + steps[i].count <= from)
        ++i;
    const std::size_t after = i < steps.size() ? from - steps[i].first : 0;
    if (!detail::runFlatSteps(text, flatSteps, i, after, page, limit))
        return std::nullopt;
    return text;
}

// One letter being filled: the text as a chain of pieces, the candidates among them, and
// the applications waiting, smallest first.
class Letter
{
public:
    struct Piece
    {
        const char* data;
        Index size;
        Index prev;
        Index next;
        Index candidate; // the candidate this piece begins, or kNone
    };

    struct Candidate
    {
        Index piece;
        Index prev;
        Index next;
        Index application = kNone; // the next application that replaces it
        Index length = 0;          // the bytes that application replaces
        Index seen = kNone;        // the last application after which it looked again
        bool onChar = true;        // a character begins at its start byte
        bool alive = true;
    };

    Letter(const Plan& plan, std::string_view text) : m_plan(plan)
    {
        // Room for the template's pieces and as many again for the answers, so that a long
        // letter is not copied over and over as its chain grows.
        const std::size_t starts =
            plan.startByte >= 0 ? static_cast<std::size_t>(std::count(text.begin(), text.end(), plan.startByte)) : 0;
        const std::size_t room = std::min(kMaxPieces, 2 * starts + 16);
        m_pieces.reserve(room);
        m_candidates.reserve(room);
        m_waiting.reserve(room / 2);
        m_pieces.push_back({nullptr, 0, kNone, kNone, kNone});
        m_candidates.push_back({0, kNone, kNone});
        // Start bytes that never begin a placeholder stay inside the piece before them.
        std::size_t piece = 0;
        bool candidate = false;
        for (std::size_t at = nextStart(text, 0); at < text.size();) {
            const std::size_t end = nextStart(text, at + 1);
            if (plan.mayBeginPlaceholder(text.data() + at, end - at)) {
                if (at > piece)
                    appendPiece(text.data() + piece, at - piece, candidate);
                piece = at;
                candidate = true;
            }
            at = end;
        }
        if (text.size() > piece)
            appendPiece(text.data() + piece, text.size() - piece, candidate);
        m_size = text.size();
        if (detail::holdsLeadByte(text, plan.page))
            walkBoundaries();
    }

    std::size_t size() const { return m_size; }
    std::size_t pieceCount() const { return m_pieces.size(); }

    // Finds the first application of every candidate.
    void lookAll()
    {
        for (Index c = m_candidates[0].next; c != kNone; c = m_candidates[c].next)
            look(c, 0);
    }

    // Ends when every application has run (true) or when running `next()` would pass the
    // limit or the pieces' budget (false, with `next()` not applied).
    bool run(std::size_t limit)
    {
        std::vector<Index> matched;
        while (!m_waiting.empty()) {
            const Index application = m_waiting.front().first;
            matched.clear();
            m_touched.clear();
            while (!m_waiting.empty() && m_waiting.front().first == application) {
                std::pop_heap(m_waiting.begin(), m_waiting.end(), std::greater<>());
                const Index c = m_waiting.back().second;
                m_waiting.pop_back();
                Candidate& candidate = m_candidates[c];
                if (!candidate.alive || candidate.application != application)
                    continue;
                candidate.application = kNone;
                if (candidate.onChar)
                    matched.push_back(c);
                else
                    m_touched.push_back(c);
            }
            if (!matched.empty()) {
                const Plan::Answer& answer = m_plan.answers[application];
                std::size_t size = m_size;
                for (const Index c : matched)
                    size = size - m_candidates[c].length + answer.bytes.size();
                if (size > limit || m_pieces.size() + matched.size() * (answer.starts.size() + 2) > kMaxPieces) {
                    m_next = application;
                    m_tooLarge = size > limit;
                    return false;
                }
                bool rewalk = false;
                for (const Index c : matched)
                    rewalk = replace(c, answer) || rewalk;
                m_size = size;
                if (rewalk)
                    walkBoundaries();
            }
            for (const Index c : m_touched) {
                if (m_candidates[c].alive && m_candidates[c].seen != application) {
                    m_candidates[c].seen = application;
                    look(c, application + 1);
                }
            }
        }
        return true;
    }

    // Where run() stopped, and whether it stopped on the size limit.
    Index next() const { return m_next; }
    bool tooLarge() const { return m_tooLarge; }

    std::string join() const
    {
        std::string out;
        out.reserve(m_size);
        for (Index p = m_pieces[0].next; p != kNone; p = m_pieces[p].next)
            out.append(m_pieces[p].data, m_pieces[p].size);
        return out;
    }

private:
    std::size_t nextStart(std::string_view text, std::size_t from) const
    {
        if (from >= text.size())
            return text.size();
        if (m_plan.startByte >= 0) {
            const void* hit = std::memchr(text.data() + from, m_plan.startByte, text.size() - from);
            return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
        }
        while (from < text.size() && !m_plan.isStart[static_cast<unsigned char>(text[from])])
            ++from;
        return from;
    }

    void appendPiece(const char* data, std::size_t size, bool candidate)
    {
        const auto p = static_cast<Index>(m_pieces.size());
        m_pieces.push_back({data, static_cast<Index>(size), m_last, kNone, kNone});
        m_pieces[m_last].next = p;
        m_last = p;
        if (candidate) {
            const auto c = static_cast<Index>(m_candidates.size());
            m_candidates.push_back({p, m_lastCandidate, kNone});
            m_candidates[m_lastCandidate].next = c;
            m_lastCandidate = c;
            m_pieces[p].candidate = c;
        }
    }

    // Finds the first application at or after `from` whose placeholder stands at `c`.
    void look(Index c, Index from)
    {
        std::array<char, kMaxWindow> window;
        std::size_t size = 0;
        for (Index p = m_candidates[c].piece; p != kNone && size < m_plan.window; p = m_pieces[p].next) {
            const Piece& piece = m_pieces[p];
            const std::size_t take = std::min<std::size_t>(piece.size, m_plan.window - size);
            for (std::size_t i = 0; i < take; ++i)
                window[size++] = m_plan.page.upper(piece.data[i]);
        }
        const Plan::Match match = m_plan.firstMatch(window.data(), size, from);
        Candidate& candidate = m_candidates[c];
        candidate.application = match.application;
        candidate.length = match.length;
        if (match.application != kNone) {
            m_waiting.emplace_back(match.application, c);
            std::push_heap(m_waiting.begin(), m_waiting.end(), std::greater<>());
        }
    }

    void unlinkCandidate(Index c)
    {
        Candidate& candidate = m_candidates[c];
        candidate.alive = false;
        m_candidates[candidate.prev].next = candidate.next;
        if (candidate.next != kNone)
            m_candidates[candidate.next].prev = candidate.prev;
    }

    // Replaces the placeholder at candidate `c` by the answer; true when the answer's last
    // character runs past its end, so that the boundaries after it need walking again.
    bool replace(Index c, const Plan::Answer& answer)
    {
        const Index before = m_pieces[m_candidates[c].piece].prev;
        const Index candidateBefore = m_candidates[c].prev;
        Index p = m_candidates[c].piece;
        std::size_t left = m_candidates[c].length;
        while (left > 0) {
            Piece& piece = m_pieces[p];
            if (piece.candidate != kNone) {
                unlinkCandidate(piece.candidate);
                piece.candidate = kNone;
            }
            if (piece.size <= left) {
                left -= piece.size;
                p = piece.next;
            } else {
                piece.data += left;
                piece.size -= static_cast<Index>(left);
                left = 0;
            }
        }
        const Index after = p;

        // The answer's pieces, each new candidate linked in where the old one was.
        Index last = before;
        Index candidateLast = candidateBefore;
        const Index candidateAfter = m_candidates[candidateBefore].next;
        auto link = [&](std::size_t from, std::size_t to, bool isCandidate, bool onChar) {
            const auto q = static_cast<Index>(m_pieces.size());
            m_pieces.push_back({answer.bytes.data() + from, static_cast<Index>(to - from), last, kNone, kNone});
            m_pieces[last].next = q;
            last = q;
            if (!isCandidate)
                return;
            const auto n = static_cast<Index>(m_candidates.size());
            Candidate candidate{q, candidateLast, kNone};
            candidate.onChar = onChar;
            m_candidates.push_back(candidate);
            m_candidates[candidateLast].next = n;
            candidateLast = n;
            m_pieces[q].candidate = n;
            m_touched.push_back(n);
        };
        const std::size_t size = answer.bytes.size();
        const std::size_t firstStart = answer.starts.empty() ? size : answer.starts.front();
        if (firstStart > 0)
            link(0, firstStart, false, true);
        for (std::size_t k = 0; k < answer.starts.size(); ++k)
            link(answer.starts[k], k + 1 < answer.starts.size() ? answer.starts[k + 1] : size, true,
                 answer.startsOnChar[k] != 0);
        m_pieces[last].next = after;
        if (after != kNone)
            m_pieces[after].prev = last;
        m_candidates[candidateLast].next = candidateAfter;
        if (candidateAfter != kNone)
            m_candidates[candidateAfter].prev = candidateLast;

        // The candidates before it that see the changed bytes within their reach look again.
        std::size_t distance = 0;
        for (Index q = before; q != 0; q = m_pieces[q].prev) {
            distance += m_pieces[q].size;
            if (distance >= m_plan.window)
                break;
            if (m_pieces[q].candidate != kNone)
                m_touched.push_back(m_pieces[q].candidate);
        }
        return answer.overrun > 0;
    }

    // Marks which candidates begin a character, walking the whole chain from the start.
    void walkBoundaries()
    {
        const CodePage& page = m_plan.page;
        std::size_t skip = 0;
        for (Index p = m_pieces[0].next; p != kNone; p = m_pieces[p].next) {
            const Piece& piece = m_pieces[p];
            if (piece.candidate != kNone)
                m_candidates[piece.candidate].onChar = skip == 0;
            std::size_t i = std::min<std::size_t>(skip, piece.size);
            skip -= i;
            if (skip > 0)
                continue;
            while (i < piece.size) {
                if (piece.size - i >= 8) {
                    std::uint64_t word;
                    std::memcpy(&word, piece.data + i, sizeof word);
                    if (m_plan.page.asciiIsSingle() && (word & 0x8080808080808080ULL) == 0) {
                        i += 8;
                        continue;
                    }
                }
                i += page.charLength(static_cast<unsigned char>(piece.data[i]));
            }
            skip = i - piece.size;
        }
    }

    const Plan& m_plan;
    std::vector<Piece> m_pieces;         // [0] heads the chain
    std::vector<Candidate> m_candidates; // [0] heads the list
    std::vector<std::pair<Index, Index>> m_waiting;
    std::vector<Index> m_touched;
    std::size_t m_size = 0;
    Index m_last = 0;
    Index m_lastCandidate = 0;
    Index m_next = kNone;
    bool m_tooLarge = false;
};

} // namespace

struct SubstitutionPlan::Impl : Plan
{
    using Plan::Plan;
};

SubstitutionPlan::SubstitutionPlan(PlaceholderForm form, const ProjectRecord& record, const CodePage& codePage)
    : m_impl(std::make_unique<Impl>(form, record, codePage))
{
}

SubstitutionPlan::~SubstitutionPlan() = default;

std::optional<std::string> SubstitutionPlan::fill(std::string_view text, std::size_t limit) const
{
    if (text.size() > limit)
        return std::nullopt;
    if (!m_impl->fast || text.size() >= kNone)
        return m_impl->runFlat(std::string(text), 0, limit);
    Letter letter(*m_impl, text);
    letter.lookAll();
    if (letter.run(limit))
        return letter.join();
    if (letter.tooLarge())
        return std::nullopt;
    return m_impl->runFlat(letter.join(), letter.next(), limit);
}

std::optional<std::string> substitute(std::string_view text, PlaceholderForm form, const ProjectRecord& record,
                                      const CodePage& codePage, std::size_t limit)
{
    return SubstitutionPlan(form, record, codePage).fill(text, limit);
}

} // namespace quillomat
