#pragma once

#include "model/CodePage.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillomat {

inline constexpr std::size_t kWrapLimit = 65;
inline constexpr std::string_view kWrapBreak = "\r\n";
inline constexpr std::string_view kWrapBreakChars = "\t -.";

// Wraps one line (no CR, LF or NUL in it) so that its output lines stay near `limit`
// bytes: CR LF goes after the break character chosen; nothing is removed. A
// multi-byte character of the code page is never a break point, nor is a break
// character just before `--` or inside a run of hyphens (a dash never starts a line),
// nor a hyphen or full stop followed by a blank (the blank ends the line instead) or by
// a closing quote or bracket.
std::string wrapLine(std::string_view line, const CodePage& codePage, std::string_view breakText = kWrapBreak,
                     std::string_view breakChars = kWrapBreakChars, std::size_t limit = kWrapLimit);

// The same, appending the wrapped line to `out`.
void appendWrappedLine(std::string& out, std::string_view line, const CodePage& codePage,
                       std::string_view breakText = kWrapBreak, std::string_view breakChars = kWrapBreakChars,
                       std::size_t limit = kWrapLimit);

} // namespace quillomat
