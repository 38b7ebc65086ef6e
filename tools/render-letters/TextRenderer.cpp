#include "TextRenderer.h"

namespace renderletters {

namespace {

std::string textInline(const Inline& in)
{
    std::string out;
    for (const Span& span : in) {
        if (span.kind == SpanKind::Text || span.kind == SpanKind::Placeholder || span.kind == SpanKind::FormOpen ||
            span.kind == SpanKind::FormNext || span.kind == SpanKind::FormClose)
            out += span.text;
        else if (span.kind == SpanKind::Break)
            out += kCrLf;
    }
    return out;
}

// A part's line inside the form that the part was written as, if any.
std::string withTextPartForm(const Block& block, std::size_t part, const std::string& line)
{
    if (part >= block.partConditions.size() || block.partConditions[part].empty())
        return line;
    return block.partConditions[part] + line + "]";
}

} // namespace

std::string renderText(const Letter& letter)
{
    // The subject first, as a mail program shows it, so that the letter can be sent as it is.
    std::vector<std::string> blocks{"Subject: " + textInline(letter.subjectInline) + std::string(kCrLf)};
    for (const Block& block : letter.blocks) {
        std::string text;
        auto line = [&text](const std::string& s) {
            text += s;
            text += kCrLf;
        };
        switch (block.kind) {
        case BlockKind::Heading1:
        case BlockKind::Heading2:
        case BlockKind::Heading3:
        case BlockKind::Paragraph:
            line(textInline(block.parts.front()));
            break;
        case BlockKind::Quote:
            if (block.repeated) {
                line(textInline(block.parts.front()) +
                     (block.attribution ? " -- " + textInline(*block.attribution) : std::string()));
                break;
            }
            for (const Inline& part : block.parts)
                line(textInline(part));
            if (block.attribution)
                line("-- " + textInline(*block.attribution));
            break;
        case BlockKind::BulletList:
            for (std::size_t i = 0; i < block.parts.size(); ++i)
                line(withTextPartForm(block, i, "* " + textInline(block.parts[i])));
            break;
        case BlockKind::NumberedList:
            for (std::size_t i = 0; i < block.parts.size(); ++i)
                line(std::to_string(i + 1) + ". " + textInline(block.parts[i]));
            break;
        case BlockKind::Box:
            for (std::size_t i = 0; i < block.parts.size(); ++i) {
                if (i > 0)
                    text += kCrLf;
                line(withTextPartForm(block, i, textInline(block.parts[i])));
            }
            break;
        case BlockKind::Button:
            // The address on a line of its own: wrapping never cuts a line without blanks
            // that fits in 65 columns.
            line(textInline(block.parts.front()));
            line("<location>");
            break;
        case BlockKind::Link:
            line("<location>");
            break;
        case BlockKind::Rule:
            line("* * *");
            break;
        case BlockKind::PostScript:
            line("P.S. " + textInline(block.parts.front()));
            break;
        case BlockKind::PostPostScript:
            line("P.P.S. " + textInline(block.parts.front()));
            break;
        case BlockKind::Continuation:
            break;
        }
        // A block written only for some answers: the form takes in all of its lines.
        if (!block.condition.empty())
            text = block.condition + text.substr(0, text.size() - kCrLf.size()) + "]" + std::string(kCrLf);
        blocks.push_back(text);
    }
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out += kCrLf;
        out += blocks[i];
    }
    return out;
}

} // namespace renderletters
