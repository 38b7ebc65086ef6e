#pragma once

// Wording chosen by the answers: a template may say a thing one way or another depending on
// how many items a list has, or say it only when an answer is given. The choice is made on
// the template's text before the list lines are written out and the steps run.
//
//   [if <price>: Today it is yours for <price>.]
//   [if <contact>: Write to <contact>. | else: Reply to this letter.]
//   [one <testimonial quote #>: Here is what one reader wrote: | several: Here is what readers wrote:]
//   [none <fact #>: ... | one: ... | several: ...]
//
// A form opens with "[", a label, one blank, a placeholder in the template's form
// ("&lt;price&gt;" in an HTML template) and ":", and ends at its "]". Its alternatives are
// separated by "|" followed by the next label and ":"; one blank after each ":" and one
// before each "|" belong to the form. "if" writes its text when the answer says something
// (a one-line answer holds more than blanks; a list shows an item) and "else" otherwise.
// "one", "several" and "none" name a list placeholder written with "#" (a range such as
// "#..3" counts the items that range shows) and write the alternative for one item, for two
// or more, or for none; a count without its alternative writes nothing. Labels and
// placeholders are matched without regard to case; forms nest.
//
// A form that writes nothing and stands alone on its lines leaves no line behind: its line
// break goes, and where it stood between two empty lines one of them goes too. A "[" that
// opens no form, a "|" that names no fitting label and a "]" outside a form are text. A form
// without its "]" is no form: the template is written as it stands from its "[" on.

#include "generation/Substitution.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

// Forms nest this deep at most: a deeper opening is text, and so are its "|" and "]". It keeps
// what a form costs to a fixed amount, whatever the template holds.
inline constexpr std::size_t kMaxFormDepth = 32;

// Whether the text a form leaves out takes its line breaks with it (the letter) or keeps
// them, so that every line stays where the template has it (the check, which names lines).
enum class LeftOutLines
{
    Drop,
    Keep,
};

// The template text with every form replaced by the alternative the answers choose. Every
// other byte is kept, so a text without forms comes back unchanged. The result is never
// longer than the text.
std::string chooseWording(std::string_view text, PlaceholderForm form, const ProjectRecord& record,
                          const CodePage& codePage, LeftOutLines leftOut = LeftOutLines::Drop);

// A mistake in the forms of a template, for the tools that write templates.
struct WordingProblem
{
    enum class Kind
    {
        Unclosed,       // a form without its "]"
        DuplicateLabel, // an alternative whose label the form already has
    };
    Kind kind;
    int line = 0; // 1-based line of the form's "[" or of the alternative
};

// The forms' mistakes in a template text, in order; none for a text whose forms are whole.
std::vector<WordingProblem> wordingProblems(std::string_view text, PlaceholderForm form, const CodePage& codePage);

} // namespace quillomat
