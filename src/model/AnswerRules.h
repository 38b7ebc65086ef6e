#pragma once

#include "model/Catalogue.h"

#include <optional>
#include <string_view>

namespace quillomat {

// What a project file cannot hold so that it reads back exactly, both here and in the other
// programs that read the format. Each is refused where the answer enters (the window's
// fields, quillomat-cli set) rather than stored in some escaped form: the format has no
// escape, and any escape of ours would read as different text elsewhere.
enum class AnswerProblem
{
    // "~~" in a list answer: the file stores every line break of a list as "~~", so the
    // two tildes would come back as a line break.
    LineBreakCodeInList,
    // A line of a list answer that ends in "~" with a line break after it: "a~" then a
    // break is stored as "a~~~" and reads back as "a", a break and "~".
    ListLineEndsInTilde,
    // Character 26, the end-of-file mark: reading stops the line (or the file) there.
    EndOfFileMark,
    // A NUL byte: programs that read the file as text stop there, losing the rest of the file.
    NulByte,
    // Another control character, except tab, form feed and escape: a file holding one
    // is taken for a binary file, not a project.
    ControlCharacter,
};

// The first problem of `text` as an answer to `field`, or nothing when the file holds it
// exactly. Line breaks are no problem: a one-line answer turns them into blanks and a list
// answer stores them as "~~" (see ProjectRecord::setText). Flags have no text: nothing.
std::optional<AnswerProblem> answerProblem(Field field, std::string_view text);

// Whether a byte in a file marks it as binary rather than text: NUL, or a control character
// other than tab, line feed, carriage return, form feed, character 26 and escape.
constexpr bool isBinaryByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A && byte != 0x1B;
}

} // namespace quillomat
