#pragma once

#include <string_view>

namespace quillomat {

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares without regard to the letter case of A to Z; other bytes compare exactly.
constexpr bool asciiEqualIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    }
    return true;
}

// The position of the first CR or LF at or after `from`, or npos. (find_first_of("\r\n")
// searches the two characters once for every byte.)
constexpr std::size_t findLineBreak(std::string_view text, std::size_t from = 0)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n')
            return i;
    }
    return std::string_view::npos;
}

} // namespace quillomat
