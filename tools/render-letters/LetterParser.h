#pragma once

#include "Letter.h"

#include <string>
#include <string_view>

namespace renderletters {

// Reads one letter source (letterNN.txt, the format of templates-src/README.md). Throws
// SourceError with the file and line of the first mistake.
Letter parseLetter(const std::string& file, int number, std::string_view text);

} // namespace renderletters
