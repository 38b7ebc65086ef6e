#pragma once

// Checks the placeholders of a template or a finished letter against the substitution
// steps, so that a misspelled or wrong-form placeholder (which the program would leave in
// the letter as it stands) is caught before a template ships.

#include "generation/Substitution.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat::templatecheck {

struct Finding
{
    int line = 0;        // 1-based
    std::string text;    // as written in the file, e.g. "&lt;actvity&gt;"
    std::string problem; // e.g. "unknown placeholder"
};

// "Template7.txt:12: unknown placeholder: <actvity>"
std::string describe(std::string_view file, const Finding& finding);
std::string describe(std::string_view file, const std::vector<Finding>& findings);

struct TemplateReport
{
    std::vector<Finding> problems;
    // Index into substitutionSteps() -> item numbers used (0 for a plain step).
    std::map<std::size_t, std::set<int>> used;
    // Index of a numbered step -> the ranges of the lines written once per item of its
    // list, as written ("#", "#..3").
    std::map<std::size_t, std::set<std::string>> listed;
};

// Every placeholder-like text of a template: in the text form "<...>" for Text, "&lt;...&gt;"
// for Html. Each must be one of the steps' placeholders, written exactly as the step writes
// it, numbered ones with a number from 1 without leading zeros or with "#" and a range in its
// place ("<discovery #..3>", one range per line). The other form (a "&lt;" in a text template,
// a bare "<name>" that is no HTML tag in an HTML one) is a problem too.
TemplateReport checkTemplate(std::string_view text, PlaceholderForm form);

// Placeholder-like text still in a finished letter, known or not.
std::vector<Finding> leftoverPlaceholders(std::string_view text, PlaceholderForm form);

// The first byte sequence that is not UTF-8 (overlong forms and surrogates included), if any.
std::optional<Finding> invalidUtf8(std::string_view text);

// How a step's placeholder reads in messages: "<fact N>", "<activity>".
std::string stepName(std::size_t step);

} // namespace quillomat::templatecheck
