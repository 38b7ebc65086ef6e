#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

// What a NUL byte means in a text being split: the end of a text read from a template
// file, or a byte like any other in a text already filled with the answers.
enum class NulByte
{
    EndsText,
    IsText,
};

// Splits a text into lines at CR LF, at a lone CR and at a lone LF (so LF CR is two
// breaks); a break at the very end adds no empty line. A NUL byte ends the text unless
// `nul` is IsText.
std::vector<std::string> splitLines(std::string_view text, NulByte nul = NulByte::EndsText);

// The lines, each followed by CR LF: no lines give the empty text.
std::string joinLines(const std::vector<std::string>& lines);

// joinLines(splitLines(text, nul)) in one pass: every line break becomes CR LF and the
// last line gets one.
std::string normalizeLines(std::string_view text, NulByte nul = NulByte::EndsText);

// Calls `line` for each line of the text, split as splitLines(text, nul) splits it.
template <typename Visit> void forEachLine(std::string_view text, Visit&& line, NulByte nul = NulByte::EndsText)
{
    if (const std::size_t end = text.find('\0'); nul == NulByte::EndsText && end != std::string_view::npos)
        text = text.substr(0, end);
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
