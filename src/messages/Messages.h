#pragma once

// The program's texts for what the core reports as data. Both front-ends word errors
// through these functions, so that they say the same thing.

#include "AnswerRules.h"

#include <string>

namespace quillomat {

// Why an answer cannot be stored, to follow the field's name or key:
// "cannot hold character 26, which ends a line in a project file".
std::string answerProblemText(AnswerProblem problem);

// Why the window undid a change to `field`, naming the question and its page: "The answer
// to "What is your product's name?" on the page "General" cannot hold character 26, ...
// The change was undone."
std::string refusedAnswerText(Field field, AnswerProblem problem);

} // namespace quillomat
