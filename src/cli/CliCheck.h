#pragma once

#include "generation/Check.h"

#include <ostream>
#include <string>
#include <vector>

namespace quillomat {

// The findings in words, one a line, under a heading for each group.
// A finding with a suggested fix has it on the next line, indented.
void printFindings(const std::vector<Finding>& findings, std::ostream& out);

// True when a finding stops the run or leaves an answer missing; advice alone is no reason
// to fail.
bool needsFixing(const std::vector<Finding>& findings);

} // namespace quillomat
