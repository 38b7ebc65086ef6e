#pragma once

// Finds the placeholders of a template or a letter as the substitution would meet them, so
// that the check can tell which answers a letter uses and which placeholders it would keep,
// and the preview can mark what a letter kept.

#include "generation/Substitution.h"
#include "model/CodePage.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quillomat {

struct ScannedPlaceholder
{
    std::size_t offset = 0; // into the scanned text
    std::size_t length = 0;
    int line = 0;                    // 1-based, lines split as the run splits them
    std::optional<std::size_t> step; // index into substitutionSteps(); none for an unknown name
    std::size_t number = 0;          // a numbered step's fixed number; 0 for a plain step or a "#" line
    bool itemLine = false;           // a numbered step written with "#": a line repeated per item
    std::size_t first = 1;           // itemLine: the first item number of its range
    std::optional<std::size_t> last; // itemLine: the last, if the range has one
    bool wrongForm = false;          // written in the form of the other kind of template
};

// Every placeholder-like text in `text`, in order: "<name>" in the text form, "&lt;name&gt;"
// in the HTML form (a name starts with a letter and stays on its line), each matched against
// the substitution steps without regard to case, as the substitution matches. The other form
// counts too when it holds a known name ("&lt;product&gt;" in a text template, a bare
// "<product>" in an HTML one); other bare tags of an HTML text are markup and left out.
std::vector<ScannedPlaceholder> scanPlaceholders(std::string_view text, PlaceholderForm form, const CodePage& codePage);

// The first item of a list that a placeholder can take: 3 for the bonus lists (plain steps
// before theirs fill the placeholders numbered 1 and 2), 1 for the others.
std::size_t firstItemShown(Field list);

} // namespace quillomat
