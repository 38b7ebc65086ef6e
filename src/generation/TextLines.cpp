/*
 * Cuts text into lines and writes lines back with CR LF endings. splitLines copies each line into
 * its own string, while normalizeLines appends the views it gets from forEachLine, so both loops
 * must keep the same break rules.
 */
#include "TextLines.h"

namespace quillomat {

std::vector<std::string> splitLines(std::string_view text, NulByte nul)
{
    // Without a NUL, find gives npos and substr keeps the whole text.
    if (nul == NulByte::EndsText)
        text = text.substr(0, text.find('\0'));

    std::vector<std::string> lines;
    std::size_t from = 0;
    // "a\r\n\nb" gives "a", "" and "b".
    while (from < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(from));
            break;
        }
        lines.emplace_back(text.substr(from, end - from));
        // CR LF is one break; LF CR is two, so only an LF right after a CR is swallowed.
        from = end + 1;
        if (text[end] == '\r' && from < text.size() && text[from] == '\n')
            ++from;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

std::string normalizeLines(std::string_view text, NulByte nul)
{
    std::string out;
    // The two extra bytes fit the break added to an unterminated last line; each lone CR or LF
    // needs one more, so the string may still grow.
    out.reserve(text.size() + 2);
    forEachLine(
        text,
        [&](std::string_view line) {
            out.append(line);
            out.append("\r\n");
        },
        nul);
    return out;
}

} // namespace quillomat
