#pragma once

#include "Letter.h"

#include <string>
#include <vector>

namespace renderletters {

// Templates/README.md: the letters with their title, angle, length and the answers each
// uses in short. `texts` are the letters' plain-text templates, in the same order.
std::string renderReadme(const std::vector<Letter>& letters, const std::vector<std::string>& texts);

} // namespace renderletters
