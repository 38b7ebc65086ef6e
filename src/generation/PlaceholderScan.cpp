/*
 * Walks a text once, front to back, and records placeholder-like text with its offset, length and
 * line. At a "<" or "&" the scan settles which of the two bracket forms begins there, then asks
 * matchStep for a substitution step written in that form. When no step matches, nameEnd decides
 * whether the brackets hold a plausible name, which is recorded without a step. A recorded hit is
 * jumped over whole, so results never overlap and come in text order. The steps' texts are shared
 * by all scans and built on first use.
 */
#include "PlaceholderScan.h"

#include "generation/ListLines.h"
#include "model/Ascii.h"

#include <array>
#include <string>

namespace quillomat {

namespace {

// Longer text between brackets is prose, not a misspelt placeholder.
constexpr std::size_t kLongestName = 60;

struct Brackets
{
    std::string_view open;
    std::string_view close;
};

constexpr Brackets kTextBrackets{"<", ">"};
constexpr Brackets kHtmlBrackets{"&lt;", "&gt;"};

// The steps' openings and closings written in both forms, made once.
struct StepForms
{
    // Both arrays run parallel to substitutionSteps(): the same index names the same step.
    std::array<std::string, kSubstitutionStepCount> opening;
    std::array<std::string, kSubstitutionStepCount> closing;
};

const StepForms& stepForms(PlaceholderForm form)
{
    static const auto make = [](PlaceholderForm f) {
        StepForms forms;
        for (std::size_t s = 0; s < kSubstitutionStepCount; ++s) {
            forms.opening[s] = inForm(substitutionSteps()[s].opening, f);
            forms.closing[s] = inForm(substitutionSteps()[s].closing, f);
        }
        return forms;
    };
    // The first call builds both forms, whichever is asked for; later calls only pick one, so the
    // returned reference stays valid between scans.
    static const StepForms text = make(PlaceholderForm::Text);
    static const StepForms html = make(PlaceholderForm::Html);
    return form == PlaceholderForm::Text ? text : html;
}

// `at` must not lie past the end of `text`, or the unsigned subtraction wraps round and the length
// check lets reads run out of bounds.
bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix, const CodePage& codePage)
{
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (codePage.upper(text[at + i]) != codePage.upper(prefix[i]))
            return false;
    }
    return true;
}

// The step whose placeholder starts at `at`, the first in step order (the one that would
// replace it), with the length it takes.
bool matchStep(std::string_view text, std::size_t at, PlaceholderForm form, const CodePage& codePage,
               ScannedPlaceholder& found)
{
    const StepForms& forms = stepForms(form);
    for (std::size_t s = 0; s < kSubstitutionStepCount; ++s) {
        const std::string& opening = forms.opening[s];
        if (!startsWithIgnoringCase(text, at, opening, codePage))
            continue;
        // A plain step's opening is the whole placeholder, brackets included, so nothing is left
        // to check.
        if (!substitutionSteps()[s].numbered) {
            found.step = s;
            found.length = opening.size();
            return true;
        }
        const std::string& closing = forms.closing[s];
        const std::size_t from = at + opening.size();
        std::size_t end = from;
        while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == '#' || text[end] == '.'))
            ++end;
        // `found` is written only once a step is sure to match, because the caller goes on to use
        // the same object for an unknown name.
        if (end == from || !startsWithIgnoringCase(text, end, closing, codePage))
            continue;
        const std::string_view spec = text.substr(from, end - from);
        if (spec.front() == '#') {
            const std::optional<ItemRange> range = parseItemRange(spec);
            if (!range)
                continue;
            found.itemLine = true;
            found.first = range->first;
            found.last = range->last;
        } else {
            // Numbers are written without leading zeros; "<fact 01>" is never filled.
            if (spec.front() == '0' || spec.size() > 6 || spec.find_first_not_of("0123456789") != npos)
                continue;
            found.number = std::stoul(std::string(spec));
        }
        found.step = s;
        found.length = end + closing.size() - at;
        return true;
    }
    return false;
}

// The end of a bracketed name starting at `at` (just after the opening bracket), or npos.
std::size_t nameEnd(std::string_view text, std::size_t at, std::string_view close)
{
    // Stopping at a line break keeps the caller's line count right, since it jumps over the name
    // without looking inside. Stopping at "<" leaves an inner placeholder to be found: in a text
    // template "<note <product>" gives only "<product>".
    if (at >= text.size() || !isAsciiLetter(text[at]))
        return npos;
    const std::size_t limit = std::min(text.size(), at + kLongestName + close.size());
    for (std::size_t i = at; i < limit; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n' || c == '<')
            return npos;
        if (text.compare(i, close.size(), close) == 0)
            return i;
    }
    return npos;
}

} // namespace

std::size_t firstItemShown(Field list)
{
    const auto& steps = substitutionSteps();
    for (std::size_t s = 0; s < steps.size(); ++s) {
        // Relies on the first numbered step that takes its answer from this field; a field without
        // one falls through to 1.
        if (steps[s].numbered && steps[s].answer == list)
            return firstFilledItem(s);
    }
    return 1;
}

std::vector<ScannedPlaceholder> scanPlaceholders(std::string_view text, PlaceholderForm form, const CodePage& codePage)
{
    // Nothing after the first NUL is reported; offsets still fit the caller's text because only
    // its tail is cut.
    const std::size_t nul = text.find('\0');
    if (nul != npos)
        text = text.substr(0, nul);

    const Brackets& own = form == PlaceholderForm::Text ? kTextBrackets : kHtmlBrackets;
    const Brackets& other = form == PlaceholderForm::Text ? kHtmlBrackets : kTextBrackets;
    const PlaceholderForm otherForm = form == PlaceholderForm::Text ? PlaceholderForm::Html : PlaceholderForm::Text;

    std::vector<ScannedPlaceholder> found;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            continue;
        }
        if (c != '<' && c != '&')
            continue;
        const bool ownForm = startsWithIgnoringCase(text, i, own.open, codePage);
        const bool otherFormHere = !ownForm && startsWithIgnoringCase(text, i, other.open, codePage);
        if (!ownForm && !otherFormHere)
            continue;
        const Brackets& brackets = ownForm ? own : other;
        ScannedPlaceholder placeholder;
        placeholder.offset = i;
        placeholder.line = line;
        placeholder.wrongForm = otherFormHere;
        if (matchStep(text, i, ownForm ? form : otherForm, codePage, placeholder)) {
            found.push_back(placeholder);
            // One less than the length, as the loop's own increment adds the last step.
            i += placeholder.length - 1;
            continue;
        }
        const std::size_t end = nameEnd(text, i + brackets.open.size(), brackets.close);
        // Another name in bare brackets within an HTML text is a tag.
        if (end == npos || (otherFormHere && form == PlaceholderForm::Html))
            continue;
        placeholder.length = end + brackets.close.size() - i;
        found.push_back(placeholder);
        i += placeholder.length - 1;
    }
    return found;
}

} // namespace quillomat
