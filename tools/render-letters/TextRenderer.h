#pragma once

#include "Letter.h"

#include <string>

namespace renderletters {

// The plain-text template: one line per paragraph, list item or quote line, the blocks
// separated by empty lines, placeholders in text form; CR LF line ends.
std::string renderText(const Letter& letter);

} // namespace renderletters
