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
    std::string replaced;
    auto apply = [&](std::string_view placeholder, std::string_view answer) {
        if (replaceAllInto(text, placeholder, answer, page, replaced))
            text.swap(replaced);
        return text.size() <= limit;
    };
    std::string placeholder;
    for (const SubstitutionStep& step : substitutionSteps()) {
        const std::string opening = inForm(step.opening, form);
        if (!step.numbered) {
            if (!apply(opening, answerInForm(record.text(step.answer), form, page)))
                return std::nullopt;
            continue;
        }
        // The placeholder of item N in the form: the opening, N and the closing, each in the form.
        const std::string closing = inForm(step.closing, form);
        const std::vector<std::string_view> items = record.items(step.answer, page);
        for (std::size_t n = 1; n <= items.size(); ++n) {
            placeholder.assign(opening).append(std::to_string(n)).append(closing);
            if (!apply(placeholder, answerInForm(items[n - 1], form, page)))
                return std::nullopt;
        }
    }
    return text;
}

} // namespace quillomat::test
