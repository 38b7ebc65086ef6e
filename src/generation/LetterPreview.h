#pragma once

// One letter as the run would write it, for showing before anything is written: with the
// places where an answer is missing and the placeholders it keeps marked.

#include "generation/GenerationRun.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

struct PreviewMark
{
    enum class Kind
    {
        MissingAnswer,   // an unanswered question went in here: `length` is 0 and `field` says which
        KeptPlaceholder, // a placeholder the letter keeps as written
    };
    Kind kind;
    std::size_t offset = 0; // into LetterPreview::text
    std::size_t length = 0;
    std::optional<Field> field{};
};

struct LetterPreview
{
    std::string text;               // the letter's bytes, as the run writes them
    bool tooLarge = false;          // the run would refuse the letter (kMaxLetterBytes): no text
    std::vector<PreviewMark> marks; // in order of offset
};

// Fills one template as the run does: `text` is byte for byte the letter the run writes
// (empty when the run would refuse it as too large). Marks the places where an unanswered
// question (empty or blanks only) went in and the placeholders the letter keeps.
LetterPreview previewLetter(std::string_view templateBytes, TemplateKind kind, const ProjectRecord& record,
                            const CodePage& codePage);

// The angle of each letter by number, from the table of a template folder's README.md
// ("| 7 | Title | Angle | ..."): empty when there is no such table.
std::map<int, std::string> letterAngles(std::string_view readme);

// A short title of a letter from its template: an HTML template's <title>, else its first
// line that holds text, cut to `limit` bytes.
std::string templateTitle(std::string_view templateBytes, std::size_t limit = 70);

} // namespace quillomat
