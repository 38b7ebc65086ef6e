#pragma once

#include "Letter.h"

#include <string>

namespace renderletters {

// The HTML template: a complete page with its style sheet, placeholders in HTML form;
// CR LF line ends.
std::string renderHtml(const Letter& letter);

} // namespace renderletters
