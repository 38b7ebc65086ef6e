#pragma once

// The substitution exactly as the steps read, as a reference for the one-pass filler: every
// application (a plain step, or one number of a numbered step) one after the other, each a
// pass of the replacement primitive over the whole text, each answer put in the letter's form.
// Used by the tests and the letter fuzz target. No test framework here.

#include "generation/Substitution.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat::test {

// Nothing when the text passes `limit` bytes after an application.
inline std::optional<std::string> stepByStep(std::string text, PlaceholderForm form, const ProjectRecord& record,
                                             const CodePage& page, std::size_t limit)
{
    auto apply = [&](const std::string& placeholder, std::string_view answer) {
        text = replaceAll(text, placeholder, answer, page);
        return text.size() <= limit;
    };
    for (const SubstitutionStep& step : substitutionSteps()) {
        if (!step.numbered) {
            if (!apply(inForm(step.opening, form), answerInForm(record.text(step.answer), form, page)))
                return std::nullopt;
            continue;
        }
        const std::vector<std::string_view> items = record.items(step.answer, page);
        for (std::size_t n = 1; n <= items.size(); ++n) {
            if (!apply(inForm(std::string(step.opening) + std::to_string(n) + std::string(step.closing), form),
                       answerInForm(items[n - 1], form, page)))
                return std::nullopt;
        }
    }
    return text;
}

} // namespace quillomat::test
