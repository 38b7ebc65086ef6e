#pragma once

#include "Check.h"

#include <ostream>
#include <string>
#include <vector>

namespace quillomat {

// The findings in words, one a line, under a heading for each group.
void printFindings(const std::vector<Finding>& findings, std::ostream& out);

} // namespace quillomat
