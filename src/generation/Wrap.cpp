#include "Wrap.h"

#include <array>

namespace quillomat {

std::string wrapLine(std::string_view line, const CodePage& codePage, std::string_view breakText,
                     std::string_view breakChars, std::size_t limit)
{
    std::string out;
    out.reserve(line.size() + line.size() / (limit > 0 ? limit : 1) * breakText.size() + breakText.size());
    appendWrappedLine(out, line, codePage, breakText, breakChars, limit);
    return out;
}

void appendWrappedLine(std::string& out, std::string_view line, const CodePage& codePage, std::string_view breakText,
                       std::string_view breakChars, std::size_t limit)
{
    // A break is taken only once `limit` bytes have been examined since the line's start,
    // which in a line that short happens only past its end, where no CR LF is added.
    if (line.size() <= limit) {
        out.append(line);
        return;
    }
    std::array<bool, 256> isBreak{};
    for (const char c : breakChars)
        isBreak[static_cast<unsigned char>(c)] = true;
    auto breakAt = [&](std::size_t i) { return isBreak[static_cast<unsigned char>(line[i])]; };
    // A dash written `--` stays with the word before it: no break just before a run of two
    // hyphens or inside one, so no output line starts with a hyphen of the dash. A hyphen or
    // full stop followed by a blank or a closing quote or bracket leaves the break to what
    // follows, so that the next line does not start with it.
    auto hyphenAt = [&](std::size_t i) { return i < line.size() && line[i] == '-'; };
    auto blankAt = [&](std::size_t i) { return i < line.size() && (line[i] == ' ' || line[i] == '\t'); };
    auto closerAt = [&](std::size_t i) {
        return i < line.size() && (line[i] == '"' || line[i] == '\'' || line[i] == ')');
    };
    auto breakPoint = [&](std::size_t i) {
        return breakAt(i) && !(hyphenAt(i + 1) && (line[i] == '-' || hyphenAt(i + 2))) &&
               !(!blankAt(i) && (blankAt(i + 1) || closerAt(i + 1)));
    };

    // Indices count from 0; `last` is `none` until a break character has been seen.
    const std::size_t n = line.size();
    constexpr std::size_t none = std::string_view::npos;
    std::size_t start = 0;
    std::size_t last = none;
    std::size_t p = 0;
    std::size_t count = 0;

    // The look-ahead after a break only asks whether anything but break characters follows
    // p. Remember the last answer: [solidFrom, solid) holds break characters only, so a later
    // question from inside that run is answered at once (p never moves back from one break to
    // the next). Without this a long run of blanks would be stepped over again at every break
    // and the routine would turn quadratic.
    std::size_t solidFrom = none;
    std::size_t solid = none;
    auto firstSolidFrom = [&](std::size_t from) {
        if (solidFrom != none && from >= solidFrom && from <= solid)
            return solid;
        std::size_t q = from;
        while (q < n && breakAt(q))
            ++q;
        solidFrom = from;
        solid = q;
        return q;
    };

    while (p < n) {
        const std::size_t length = codePage.charLength(static_cast<unsigned char>(line[p]));
        if (length > 1) {
            // A multi-byte character is never a break point, whatever its later bytes hold.
            p += length - 1;
            count += length - 1;
        } else if (breakPoint(p)) {
            last = p;
        }
        ++p;
        ++count;
        if (count >= limit && last != none && last > start) {
            out.append(line.substr(start, last + 1 - start));
            if (firstSolidFrom(p) < n)
                out.append(breakText);
            // Resume right after the break character: what lay between it and p is examined
            // again, and a break character there starts the next output line.
            start = last + 1;
            p = start;
            last = start;
            count = 0;
        }
    }
    if (start < n)
        out.append(line.substr(start));
}

} // namespace quillomat
