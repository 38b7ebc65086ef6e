#pragma once

// A letter source as render-letters reads it: header, blocks and their inline content.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace renderletters {

inline constexpr std::string_view kCrLf = "\r\n";

// A mistake in a source, reported as FILE:LINE: message.
class SourceError : public std::runtime_error
{
public:
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message)
    {
    }
};

enum class SpanKind
{
    Text,
    Placeholder,
    StrongOpen,
    StrongClose,
    EmOpen,
    EmClose,
    Break,
    FormOpen, // wording chosen by the answers: "[if <price>: ", in text form
    FormNext, // " | several: "
    FormClose // "]"
};

struct Span
{
    SpanKind kind;
    std::string text; // Text: the characters; Placeholder: its text form, "<activity>"; Form*: the token
};

using Inline = std::vector<Span>;

enum class BlockKind
{
    Heading1,
    Heading2,
    Heading3,
    Paragraph,
    Quote,
    BulletList,
    NumberedList,
    Box,
    Button,
    Link, // a paragraph that is only <location>: the sales page's address as a link
    Rule,
    PostScript,
    PostPostScript,
    Continuation, // an indented line: continues the item above it in a list
};

struct Block
{
    BlockKind kind;
    int line = 0;
    std::vector<Inline> parts; // list items, the paragraphs of a quote or box, or the one text
    std::optional<Inline> attribution;
    std::vector<int> partLines;                // the source line each part starts on
    bool repeated = false;                     // a quote written on one line, once per item of its list
    std::string condition;                     // a form around the whole block, "[if <price>: ", or empty
    std::vector<std::string> partConditions{}; // boxes and bullet lists: a form around each part, or empty
};

struct Letter
{
    int number = 0;
    std::string title;   // the letter's name in the table of letters
    std::string subject; // the email's subject: the text letter's first line and the HTML <title>
    std::string angle;
    std::string length;
    Inline subjectInline;
    std::vector<Block> blocks;
    std::vector<std::string> placeholders; // text forms, in the order they first appear
};

} // namespace renderletters
