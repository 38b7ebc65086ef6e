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

} // namespace quillomat
