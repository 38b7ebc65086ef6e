#pragma once

// The substitution as the steps read: each step one pass over the whole text. The letter
// filler hands a text over to it where its own bookkeeping would cost more than the text.

#include "generation/Substitution.h"
#include "model/CodePage.h"

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat::detail {

inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

enum class Replaced
{
    None,
    Some,
    TooLarge,
};

// One step in the template's form: a plain step replaces `opening` by answers[0]; a
// numbered one replaces opening N closing by answers[N - 1].
struct FlatStep
{
    std::string_view opening;
    std::string_view closing;
    bool numbered = false;
    std::span<const std::string_view> answers;
};

// Every step's opening and closing text in one form (inForm()), in step order, made once.
struct StepTexts
{
    std::vector<std::string> opening;
    std::vector<std::string> closing;
};
const StepTexts& stepTexts(PlaceholderForm form);

// Appends the answer as answerInForm() gives it.
void appendAnswerInForm(std::string& out, std::string_view answer, PlaceholderForm form, const CodePage& codePage);

// How many decimal digits `value` has.
inline std::size_t decimalDigits(std::size_t value)
{
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Whether a byte of the text starts a multi-byte character; never under a single-byte page.
bool holdsLeadByte(std::string_view text, const CodePage& codePage);

// Runs steps[first] and every later step on `text`; in steps[first] the numbers up to
// `after` count as applied already (a plain step with `after` > 0 is skipped). False, with
// `text` in an unspecified state, when the text would pass `limit` bytes.
bool runFlatSteps(std::string& text, std::span<const FlatStep> steps, std::size_t first, std::size_t after,
                  const CodePage& codePage, std::size_t limit);

} // namespace quillomat::detail
