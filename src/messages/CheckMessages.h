#pragma once

// What the check before a run found, in words: quillomat-cli check prints these lines and
// the window's check dialog lists the same ones.

#include "generation/Check.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace quillomat {

// The groups the findings are shown in, in this order.
enum class FindingGroup
{
    Run,          // what stops the run
    Questions,    // unanswered questions
    Answers,      // answers to look at (an address a link cannot lead to)
    Lists,        // lists that do not fit the letters, empty lists
    Placeholders, // placeholders the letters would keep
    Advice,       // answers that would read better otherwise where the letters put them
};

inline constexpr std::array<FindingGroup, 6> kFindingGroups{FindingGroup::Run,          FindingGroup::Questions,
                                                            FindingGroup::Answers,      FindingGroup::Lists,
                                                            FindingGroup::Placeholders, FindingGroup::Advice};

FindingGroup findingGroup(const Finding& finding);

// The heading above a group's findings: "Unanswered questions:".
std::string findingGroupHeading(FindingGroup group);

// How a finding names its question: by the key that get and set use and the page
// ("Product (General)", for the command line), or by the question as the window shows it and
// its page (questionPlace(), for the window, which never shows a key).
enum class QuestionNaming
{
    Key,
    Question,
};

// One finding as a sentence, a question named by its key and page:
// "Product (General): no answer, used by 1 letter."
std::string findingText(const Finding& finding, QuestionNaming naming = QuestionNaming::Key);

// The suggested fix of a finding that has one (hasFix()), in words with the answer it would
// leave: "Suggested fix: lower the first letter: \"better bookkeeping\"." Empty otherwise.
std::string findingFixText(const Finding& finding);

// The last line of a check that found something: "3 things to fix.", "2 things to fix and 1
// piece of advice.", "1 piece of advice: the letters can be produced as they are."
std::string findingCountText(const std::vector<Finding>& findings);

// What a check that found nothing says.
std::string nothingToFixText();

// Numbers as a short list: "1-3, 5, 11".
std::string numberList(const std::vector<int>& numbers);

} // namespace quillomat
