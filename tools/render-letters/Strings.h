/*
 * Trims, tests and lowercases text through stateless functions whose results never point into the
 * caller's buffer.
 */
#pragma once

// Small ASCII helpers shared by the parts of render-letters.

#include <cctype>
#include <string>
#include <string_view>

namespace renderletters {

inline std::string trimRight(std::string_view s)
{
    std::size_t end = s.size();
    // Only blanks go: "a \t" stays whole because the tab stops the loop.
    while (end > 0 && s[end - 1] == ' ')
        --end;
    return std::string(s.substr(0, end));
}

inline std::string trimLeft(std::string_view s)
{
    std::size_t start = 0;
    while (start < s.size() && s[start] == ' ')
        ++start;
    return std::string(s.substr(start));
}

inline bool startsWith(std::string_view s, std::string_view prefix)
{
    // substr clamps the length, so a shorter s compares unequal instead of throwing.
    return s.substr(0, prefix.size()) == prefix;
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isAlnum(char c)
{
    // A negative char passed uncast would be undefined behaviour.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

inline std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace renderletters
