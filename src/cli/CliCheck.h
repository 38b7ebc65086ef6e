#pragma once

#include "Check.h"

#include <ostream>
#include <string>
#include <vector>

namespace quillomat {

// Numbers as a short list: "1-3, 5, 11".
std::string numberList(const std::vector<int>& numbers);

// The findings in words, one a line, under a heading for each group.
void printFindings(const std::vector<Finding>& findings, std::ostream& out);

} // namespace quillomat
