/*
 * Finds everything in a template or letter that looks like a placeholder and judges it against the
 * substitution steps. checkTemplate() has scan() split the text into lines and collect candidates,
 * passes each well-formed one to matchStep(), and files the outcome as a used number, a listed
 * range or a problem. Both forms are brought to the "<...>" form first, so the matching exists
 * only once. leftoverPlaceholders() uses the same scan on finished letters but takes every
 * candidate as a finding. invalidUtf8() stands apart and looks at bytes alone. Nothing is kept
 * between calls.
 */
#include "TemplateCheck.h"

#include "generation/ListLines.h"
#include "model/Ascii.h"

#include <algorithm>
#include <array>

namespace quillomat::templatecheck {

namespace {

// A piece of text that looks like a placeholder, found by scan().
struct Candidate
{
    int line = 0;
    std::string written;   // as in the file
    std::string textForm;  // "<...>" when well-formed, else empty
    std::string following; // the rest of the line after it (for "<practitioner>s")
    std::string wrongForm; // why it is in the form the file does not use, else empty
};

// The text is a view into what lines() was given, so a Line must not outlive that text. A
// Candidate copies its strings and may.
struct Line
{
    int number;
    std::string_view text;
};

std::vector<Line> lines(std::string_view text)
{
    std::vector<Line> out;
    int number = 1;
    std::size_t start = 0;
    // Runs one step past the last character so that a last line without a line end is also added.
    // Empty text gives one empty line, and text that ends in a line feed gives an extra empty
    // line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            std::string_view line = text.substr(start, i - start);
            // Otherwise the CR of a CR LF file would end up in the text after a placeholder and in
            // the findings.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            out.push_back({number++, line});
            start = i + 1;
        }
    }
    return out;
}

// Compares ranges itself, so the locale has no say and bytes of 0x80 and above are never letters.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Element names an HTML template may use; any other "<word" is a bare placeholder.
bool isHtmlElement(std::string_view name)
{
    // The array size must equal the number of names. A larger size would leave empty entries at
    // the end, and then an empty name would pass as an element.
    static constexpr std::array<std::string_view, 44> kElements{
        "html", "head", "meta",       "title", "style",  "body", "main", "article", "section", "header", "footer",
        "nav",  "div",  "span",       "p",     "h1",     "h2",   "h3",   "h4",      "h5",      "h6",     "ul",
        "ol",   "li",   "blockquote", "cite",  "strong", "em",   "b",    "i",       "u",       "a",      "br",
        "hr",   "img",  "table",      "thead", "tbody",  "tr",   "td",   "th",      "small",   "sup",    "sub"};
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return std::find(kElements.begin(), kElements.end(), lower) != kElements.end();
}

// The text form "<...>" of what stands between an opening and a closing bracket, if it
// could be a placeholder at all (no bracket of either form inside it).
std::string textForm(std::string_view inner)
{
    // Makes "&lt;x&gt;" and "<x>" equal for matchStep(). A bracket inside gives an empty result,
    // which checkTemplate() reports as malformed: in "<a<b>" the inner part is "a<b".
    if (inner.find_first_of("<>") != std::string_view::npos || inner.find("&lt;") != std::string_view::npos ||
        inner.find("&gt;") != std::string_view::npos)
        return {};
    return "<" + std::string(inner) + ">";
}

// Looks at one line at a time, so a placeholder that is broken over two lines is reported as
// unclosed.
std::vector<Candidate> scanText(std::string_view text)
{
    std::vector<Candidate> out;
    for (const Line& line : lines(text)) {
        const std::string_view t = line.text;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '<') {
                const std::size_t close = t.find('>', i + 1);
                if (close == std::string_view::npos) {
                    // The rest of the line becomes one candidate with no text form, and the scan
                    // of this line ends because nothing is left of it.
                    out.push_back({line.number, std::string(t.substr(i)), {}, {}, {}});
                    break;
                }
                const std::string_view inner = t.substr(i + 1, close - i - 1);
                out.push_back({line.number,
                               std::string(t.substr(i, close - i + 1)),
                               textForm(inner),
                               std::string(t.substr(close + 1)),
                               {}});
                // The loop's own ++i then steps past the closing bracket.
                i = close;
            } else if (t.substr(i, 4) == "&lt;" || t.substr(i, 4) == "&gt;") {
                const std::size_t close = t.find("&gt;", i + 4);
                // "&lt;x&gt;" is taken as one candidate up to its end. A lone "&gt;", or an "&lt;"
                // that nothing closes, is reported as just its four characters.
                const std::size_t end = t.substr(i, 4) == "&lt;" && close != std::string_view::npos ? close + 4 : i + 4;
                const std::string written(t.substr(i, end - i));
                out.push_back({line.number, written, {}, {}, "HTML form in a text template"});
                i = end - 1;
            }
        }
    }
    return out;
}

std::vector<Candidate> scanHtml(std::string_view text)
{
    std::vector<Candidate> out;
    for (const Line& line : lines(text)) {
        const std::string_view t = line.text;
        for (std::size_t i = 0; i < t.size(); ++i) {
            // The escaped form is the right one here, so these candidates carry no wrongForm and
            // go on to matchStep().
            if (t.substr(i, 4) == "&lt;") {
                const std::size_t close = t.find("&gt;", i + 4);
                if (close == std::string_view::npos) {
                    out.push_back({line.number, std::string(t.substr(i)), {}, {}, {}});
                    break;
                }
                const std::string_view inner = t.substr(i + 4, close - i - 4);
                out.push_back({line.number,
                               std::string(t.substr(i, close + 4 - i)),
                               textForm(inner),
                               std::string(t.substr(close + 4)),
                               {}});
                // Stops on the semicolon of "&gt;", which the loop's ++i then passes.
                i = close + 3;
            } else if (t[i] == '<') {
                // A tag, a comment or the doctype is skipped whole; anything else is a
                // placeholder in the text form, which an HTML template leaves unreplaced.
                std::size_t nameStart = i + 1;
                // Passes the slash of an end tag such as "</p>", so that the name after it is
                // compared with the same list.
                if (nameStart < t.size() && (t[nameStart] == '/' || t[nameStart] == '!'))
                    ++nameStart;
                std::size_t nameEnd = nameStart;
                while (nameEnd < t.size() && (isAsciiLetter(t[nameEnd]) || (t[nameEnd] >= '0' && t[nameEnd] <= '9')))
                    ++nameEnd;
                const std::string_view name = t.substr(nameStart, nameEnd - nameStart);
                // The name must end in one of these characters on the same line. In "<b_x>" the
                // letters stop at the underscore, so it is not taken for the element "b".
                const bool nameEnds =
                    nameEnd < t.size() && (t[nameEnd] == '>' || t[nameEnd] == ' ' || t[nameEnd] == '/');
                const bool markup = t.substr(i, 4) == "<!--" || asciiEqualIgnoreCase(t.substr(i, 9), "<!DOCTYPE") ||
                                    (nameEnds && isHtmlElement(name));
                const std::size_t close = t.find('>', i + 1);
                // Only the "<" of the markup is passed over, and the scan goes on inside the tag
                // or comment. Its ">" does no harm, because only "<" and "&lt;" start a candidate.
                // Markup that is not closed on its own line does not get here and is reported
                // below.
                if (markup && close != std::string_view::npos) {
                    // Attribute values may hold placeholders (the href of a link): scan them on.
                    continue;
                }
                // Without a closing bracket the candidate reaches to the end of the line. Either
                // way it carries a wrongForm, so checkTemplate() reports it and never matches it.
                const std::size_t end = close == std::string_view::npos ? t.size() : close + 1;
                const std::string inner(close == std::string_view::npos ? "" : t.substr(i + 1, close - i - 1));
                out.push_back({line.number, std::string(t.substr(i, end - i)),
                               close == std::string_view::npos ? std::string() : textForm(inner),
                               std::string(t.substr(end)), "text form in an HTML template"});
                i = end - 1;
            }
        }
    }
    return out;
}

std::vector<Candidate> scan(std::string_view text, PlaceholderForm form)
{
    return form == PlaceholderForm::Text ? scanText(text) : scanHtml(text);
}

// An empty problem means a usable placeholder; otherwise the step was recognised but the way it is
// written is wrong. A placeholder that belongs to no step gives no Match at all.
struct Match
{
    std::size_t step;
    int number; // 0 for a plain step and for a list placeholder
    std::string problem;
    std::optional<ItemRange> range = std::nullopt; // a list placeholder's range
};

// Which step `placeholder` (text form) belongs to, if any. `following` is the text after it,
// for the one placeholder that goes on after its closing bracket ("<practitioner>s").
std::optional<Match> matchStep(std::string_view placeholder, std::string_view following)
{
    const auto& steps = substitutionSteps();
    // The first step that differs only in letter case. It is returned only after all steps have
    // been tried, so an exact match further down the table still wins.
    std::optional<Match> caseOnly;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const SubstitutionStep& step = steps[s];
        if (!step.numbered) {
            // The opening may reach past the closing bracket: "<practitioner>s".
            if (step.opening.size() < placeholder.size())
                continue;
            // For a plain step the opening is the whole placeholder, possibly with text after the
            // bracket. "<practitioner>s" has 15 characters and "<practitioner>" 14, so head is the
            // bracketed part and tail is "s", which has to come next in the line. For most other
            // lengths of opening the comparison of head simply fails.
            const std::string_view head = step.opening.substr(0, placeholder.size());
            const std::string_view tail = step.opening.substr(placeholder.size());
            // substr() gives fewer characters near the end of the line, so a tail that does not
            // fit is ruled out here. With an empty tail this always holds.
            if (following.substr(0, tail.size()).size() != tail.size())
                continue;
            const std::string_view after = following.substr(0, tail.size());
            if (head == placeholder && after == tail)
                return Match{s, 0, {}};
            if (!caseOnly && asciiEqualIgnoreCase(head, placeholder) && asciiEqualIgnoreCase(after, tail))
                caseOnly = Match{s, 0, "letter case differs from " + std::string(step.opening)};
            continue;
        }
        // At least one character must stand between opening and closing. With an opening of 6
        // characters and a closing of 1, the placeholder needs 8 or more. This also keeps the
        // subtractions below from wrapping round.
        if (placeholder.size() <= step.opening.size() + step.closing.size())
            continue;
        const std::string_view head = placeholder.substr(0, step.opening.size());
        const std::string_view tail = placeholder.substr(placeholder.size() - step.closing.size());
        const std::string_view digits =
            placeholder.substr(step.opening.size(), placeholder.size() - step.opening.size() - step.closing.size());
        if (!digits.empty() && digits.front() == '#') {
            const std::optional<ItemRange> range = parseItemRange(digits);
            // Tells a mistyped range from other text. "#5..2" has only range characters and is
            // reported as a bad range of this step, while "#abc" is left for the other steps to
            // match.
            const bool rangeLike = std::all_of(digits.begin(), digits.end(),
                                               [](char c) { return c == '#' || c == '.' || (c >= '0' && c <= '9'); });
            if (!range && !rangeLike)
                continue;
            const std::string problem =
                range ? std::string() : "a list range is \"#\", \"#..K\", \"#J..\" or \"#J..K\" with J <= K from 1";
            // A bad range is returned with its problem, and checkTemplate() then reports it
            // without recording it as listed.
            if (head == step.opening && tail == step.closing)
                return Match{s, 0, problem, range};
            if (!caseOnly && asciiEqualIgnoreCase(head, step.opening) && asciiEqualIgnoreCase(tail, step.closing))
                caseOnly = Match{s, 0, "letter case differs from " + stepName(s), range};
            continue;
        }
        // At most four digits, so std::stoi() sees no more than 9999 and cannot overflow. A longer
        // number fits no numbered step and normally ends as an unknown placeholder.
        if (digits.empty() || digits.size() > 4 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int number = std::stoi(std::string(digits));
        std::string problem;
        // "0" and "00" get the first message, because their value is tested before their digits.
        // "07" has the value 7 and gets the second.
        if (number < 1)
            problem = "item numbers start at 1";
        else if (digits.front() == '0')
            problem = "a number with a leading zero never matches";
        if (head == step.opening && tail == step.closing)
            return Match{s, number, problem};
        if (!caseOnly && asciiEqualIgnoreCase(head, step.opening) && asciiEqualIgnoreCase(tail, step.closing))
            caseOnly = Match{s, number, "letter case differs from " + stepName(s)};
    }
    return caseOnly;
}

} // namespace

// For a numbered step the N stands where the item number goes. A plain step's opening is already
// complete, so its closing is not added. at() throws on an index outside the table.
std::string stepName(std::size_t step)
{
    const SubstitutionStep& s = substitutionSteps().at(step);
    return s.numbered ? std::string(s.opening) + "N" + std::string(s.closing) : std::string(s.opening);
}

// Gives, for example, "Template7.html:12: unknown placeholder: &lt;x&gt;".
std::string describe(std::string_view file, const Finding& finding)
{
    return std::string(file) + ":" + std::to_string(finding.line) + ": " + finding.problem + ": " + finding.text;
}

// No findings give an empty string, so callers can add up the results of many files and compare
// with "".
std::string describe(std::string_view file, const std::vector<Finding>& findings)
{
    std::string out;
    for (const Finding& finding : findings)
        out += describe(file, finding) + "\n";
    return out;
}

TemplateReport checkTemplate(std::string_view text, PlaceholderForm form)
{
    TemplateReport report;
    for (const Candidate& candidate : scan(text, form)) {
        // Comes before the matching because scanHtml() fills in a text form even for a candidate
        // in the wrong form, which would otherwise count as used. Each problem ends with continue,
        // so a candidate gives one problem or one entry in the report, never both.
        if (!candidate.wrongForm.empty()) {
            report.problems.push_back({candidate.line, candidate.written, candidate.wrongForm});
            continue;
        }
        if (candidate.textForm.empty()) {
            report.problems.push_back({candidate.line, candidate.written, "malformed or unclosed placeholder"});
            continue;
        }
        const std::optional<Match> match = matchStep(candidate.textForm, candidate.following);
        if (!match) {
            report.problems.push_back({candidate.line, candidate.written, "unknown placeholder"});
            continue;
        }
        if (!match->problem.empty()) {
            report.problems.push_back({candidate.line, candidate.written, match->problem});
            continue;
        }
        // A list placeholder is recorded by the text of its range, any other by its number, which
        // is 0 for a plain step.
        if (match->range)
            report.listed[match->step].insert(rangeText(*match->range));
        else
            report.used[match->step].insert(match->number);
    }
    // A second pass over the whole text, since a conflict shows only when the placeholders of a
    // line are seen together. Its findings follow all those of the first pass, so problems are not
    // sorted by line.
    for (const RepeatedLine& line : templateLists(text, form, CodePage::utf8()).repeated) {
        if (!line.conflictingRanges)
            continue;
        std::string written;
        for (const NumberedPlaceholder& placeholder : line.lists)
            written += (written.empty() ? "" : " ") + stepName(placeholder.step) + " " +
                       (placeholder.range ? rangeText(*placeholder.range) : "#");
        report.problems.push_back({line.line, written, "different ranges on one line"});
    }
    return report;
}

std::vector<Finding> leftoverPlaceholders(std::string_view text, PlaceholderForm form)
{
    std::vector<Finding> out;
    // The steps play no part here: known, unknown and malformed candidates all count. Ordinary
    // tags in an HTML letter are no candidates, because the scan passes over them.
    for (const Candidate& candidate : scan(text, form))
        out.push_back({candidate.line, candidate.written, "placeholder left in the letter"});
    return out;
}

// Decodes one character at a time and returns the first fault only, or nothing if the whole text
// is valid. Empty text is valid.
std::optional<Finding> invalidUtf8(std::string_view text)
{
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned int min = 0;
        unsigned int code = lead;
        // The lead byte sets the length, the smallest code that needs this length, and the first
        // bits of the code. 0xC0 and 0xC1 are left out because they could only start an overlong
        // form of an ASCII character.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, min = 0x80, code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, min = 0x800, code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, min = 0x10000, code = lead & 0x07u;
        } else if (lead >= 0x80) {
            // Continuation bytes without a lead, 0xC0, 0xC1 and everything above 0xF4 cannot start
            // a character. Length 0 marks them as invalid.
            length = 0;
        }
        // A character cut off by the end of the text fails here, before the loop could read past
        // the end.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xE9.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Well-formed bytes can still give a forbidden code: E0 80 80 is overlong (0, below
        // 0x800), ED A0 80 is the surrogate 0xD800, and F4 90 80 80 is 0x110000, above the last
        // code point.
        valid = valid && (length == 1 || (code >= min && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)));
        if (!valid) {
            // Shows up to four bytes from the fault on, fewer at the end of the text.
            const std::size_t shown = std::min<std::size_t>(4, text.size() - i);
            std::string hex;
            for (std::size_t k = 0; k < shown; ++k) {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                // Through unsigned char, because a negative char would give a negative index into
                // the digits.
                const auto byte = static_cast<unsigned char>(text[i + k]);
                hex += (k > 0 ? " " : "") + std::string{kDigits[byte >> 4], kDigits[byte & 0xF]};
            }
            return Finding{line, hex, "not UTF-8 at byte " + std::to_string(i)};
        }
        if (lead == '\n')
            ++line;
        // An invalid length of 0 has already returned above, so i always moves on and the loop
        // ends.
        i += length;
    }
    return std::nullopt;
}

} // namespace quillomat::templatecheck
