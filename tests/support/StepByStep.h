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
#include <utility>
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
    // Each step's opening and closing text in the form, made once.
    using Texts = std::vector<std::pair<std::string, std::string>>;
    auto textsIn = [](PlaceholderForm textsForm) {
        Texts texts;
        for (const SubstitutionStep& step : substitutionSteps())
            texts.emplace_back(inForm(step.opening, textsForm), inForm(step.closing, textsForm));
        return texts;
    };
    static const Texts textTexts = textsIn(PlaceholderForm::Text);
    static const Texts htmlTexts = textsIn(PlaceholderForm::Html);
    const Texts& texts = form == PlaceholderForm::Html ? htmlTexts : textTexts;

    std::string placeholder;
    for (std::size_t s = 0; s < substitutionSteps().size(); ++s) {
        const SubstitutionStep& step = substitutionSteps()[s];
        const std::string& opening = texts[s].first;
        if (!step.numbered) {
            if (!apply(opening, answerInForm(record.text(step.answer), form, page)))
                return std::nullopt;
            continue;
        }
        // The placeholder of item N in the form: the opening, N and the closing, each in the form.
        const std::string& closing = texts[s].second;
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
