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

} // namespace quillomat
