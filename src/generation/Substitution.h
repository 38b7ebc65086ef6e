#pragma once

#include "model/Catalogue.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillomat {

enum class PlaceholderForm
{
    Text, // "<activity>", for plain-text templates
    Html, // "&lt;activity&gt;", for every other template
};

// One step of the substitution, in text form. A plain step replaces `opening`
// (the whole placeholder, e.g. "<activity>" or "<practitioner>s") by the answer in
// `answer`. A numbered step replaces opening + N + closing, e.g. "<bonus " 3 ">",
// by item N of the list answer, for N = 1 up to the item count.
struct SubstitutionStep
{
    std::string_view opening;
    std::string_view closing; // empty for a plain step
    Field answer;
    bool numbered;
};

// One step per placeholder spelling of the catalogue.
inline constexpr std::size_t kSubstitutionStepCount = [] {
    std::size_t count = 0;
    for (const FieldInfo& info : kCatalogue)
        count += placeholderCount(info);
    return count;
}();

// The steps in the order they run; the order matters (see Substitution.cpp).
const std::array<SubstitutionStep, kSubstitutionStepCount>& substitutionSteps();

// A text-form placeholder (or a part of one) written in `form`: "<" and ">" become
// "&lt;" and "&gt;" in the HTML form.
std::string inForm(std::string_view textForm, PlaceholderForm form);

// An answer as it goes into a letter of `form`. A text letter takes it as it is; an HTML
// letter takes it as text, with "&", "<", ">", '"' and "'" written as entities, so that it
// shows exactly as typed and never adds markup or leaves an attribute. A placeholder the
// answer holds in text form ("<experts>") thereby stands in the HTML form, and the later
// step fills it as in a text letter. Bytes inside a multi-byte character are kept.
std::string answerInForm(std::string_view answer, PlaceholderForm form, const CodePage& codePage);

// Replaces every occurrence of `pattern`, found without regard to letter case by the
// code page's rules, scanning from the start without overlap; the inserted text is
// not scanned again. In a multi-byte code page a match never starts inside a character.
std::string replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                       const CodePage& codePage);
// The same into `out`, whose buffer is reused; false, with `out` left alone, when the pattern
// does not occur.
bool replaceAllInto(std::string_view text, std::string_view pattern, std::string_view replacement,
                    const CodePage& codePage, std::string& out);

// Runs one numbered step: for N = 1 up to items.size(), in increasing order and each on
// the text the one before left, replaces every `opening` N `closing` (N in decimal without
// leading zeros; opening and closing already in the template's form) by items[N - 1].
std::string replaceNumbered(std::string_view text, std::string_view opening, std::string_view closing,
                            std::span<const std::string_view> items, const CodePage& codePage);

// The most a filled letter may hold. Answers that name later placeholders are filled by
// the later steps, as intended, but answers that each hold the next placeholder several
// times make a letter grow exponentially with the steps; past this size it is refused.
// A real letter is a few kilobytes; 64 MiB leaves room for answers pasted in whole.
inline constexpr std::size_t kMaxLetterBytes = std::size_t{64} << 20;

// The steps made ready for one form and one record's answers, to fill any number of
// templates. It copies what it needs from the record and the code page.
class SubstitutionPlan
{
public:
    SubstitutionPlan(PlaceholderForm form, const ProjectRecord& record, const CodePage& codePage);
    ~SubstitutionPlan();
    SubstitutionPlan(const SubstitutionPlan&) = delete;
    SubstitutionPlan& operator=(const SubstitutionPlan&) = delete;

    // Runs every step on the template text and returns the letter text, byte for byte what
    // the steps one after the other give with each answer in the form (answerInForm()); nothing when it would pass
    // `limit` bytes.
    std::optional<std::string> fill(std::string_view text, std::size_t limit = kMaxLetterBytes) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Runs every step on the template text and returns the letter text; nothing when the
// letter would pass `limit` bytes.
std::optional<std::string> substitute(std::string_view text, PlaceholderForm form, const ProjectRecord& record,
                                      const CodePage& codePage, std::size_t limit = kMaxLetterBytes);

} // namespace quillomat
