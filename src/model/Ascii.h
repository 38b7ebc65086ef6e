#pragma once

#include <string_view>

namespace quillomat {

// "Not found", as the searches of std::string_view say it.
inline constexpr std::size_t npos = std::string_view::npos;

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}
constexpr char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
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

// Whether `text` holds `prefix` at `at`, without regard to the letter case of A to Z.
constexpr bool asciiStartsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view prefix)
{
    return at <= text.size() && text.size() - at >= prefix.size() &&
           asciiEqualIgnoreCase(text.substr(at, prefix.size()), prefix);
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

// `text` without the characters of `blanks` at either end.
constexpr std::string_view trimmed(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

} // namespace quillomat
