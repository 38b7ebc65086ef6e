#pragma once

// A template's sentences as a reader meets them, to show an answer in the words of the
// letters: an HTML template read as its text, a form (Wording.h) kept whole where it stays
// inside a sentence, a line written once per item (ListLines.h) kept as a line.

#include "generation/GenerationRun.h"
#include "model/CodePage.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

// A template's words as a reader sees them, in the text form: an HTML template without its
// head and tags ("<br>" a line break, "<li>" a "* ", other block tags a blank), its entities
// written out ("&lt;product&gt;" is "<product>", curly quotes are straight ones), blanks run
// together. Lines end with LF.
std::string plainTemplateText(std::string_view bytes, TemplateKind kind);

struct TemplateSentence
{
    std::string text;
    bool listLine = false; // a line written once per item, whole ("* <fact #..3>")
    bool hasForm = false;  // holds a form, to be worded by the answers
};

// The sentences of a plain template text, in order. A form that stays within one sentence is
// part of it; a form whose alternatives hold whole lines, whole sentences or list lines gives
// their sentences instead, and so does a presence form alone on its line ("[if <price>: ...]").
// A placeholder alone on its line ends the unfinished sentence of the line before ("Get in
// touch:" and "<contact>" on the next line).
std::vector<TemplateSentence> templateSentences(std::string_view plain, const CodePage& codePage);

// Whether the list placeholder at `offset` is the one a form's opening names ("[if <fact #>:").
bool namedByOpening(std::string_view text, std::size_t offset);

} // namespace quillomat
