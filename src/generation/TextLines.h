#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

// Splits a text into lines at CR LF, at a lone CR and at a lone LF (so LF CR is two
// breaks); a break at the very end adds no empty line, and a NUL byte ends the text.
std::vector<std::string> splitLines(std::string_view text);

// The lines, each followed by CR LF: no lines give the empty text.
std::string joinLines(const std::vector<std::string>& lines);

// joinLines(splitLines(text)) in one pass: every line break becomes CR LF, the last line
// gets one, and a NUL byte ends the text.
std::string normalizeLines(std::string_view text);

// Calls `line` for each line of the text, split as splitLines() splits it.
template <typename Visit> void forEachLine(std::string_view text, Visit&& line)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = from;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        line(text.substr(from, end - from));
        if (end == text.size())
            break;
        // CR LF is one break; LF CR is two, so only an LF right after a CR is swallowed.
        from = end + 1;
        if (text[end] == '\r' && from < text.size() && text[from] == '\n')
            ++from;
    }
}

} // namespace quillomat
