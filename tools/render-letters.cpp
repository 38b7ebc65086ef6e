// render-letters: turns the letter sources (letter01.txt to letter50.txt, a small markup
// described in templates-src/README.md) into the templates the program ships:
// TemplateN.html, TemplateN.txt and the table of letters in README.md.
//
//   render-letters SRC_DIR OUT_DIR          write every file whose content changes
//   render-letters --check SRC_DIR OUT_DIR  write nothing; name every file that differs
//
// Exit status: 0 done (or, with --check, every file agrees), 1 some file differs (--check),
// 2 a source error (reported as FILE:LINE: message), a file that cannot be read or written,
// or a wrong command line.

#include "ListLines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCrLf = "\r\n";
constexpr int kLetterCount = 50;

// --- Errors -------------------------------------------------------------------------------

class SourceError : public std::runtime_error
{
public:
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message)
    {
    }
};

class IoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// --- Source lines -------------------------------------------------------------------------

struct SourceLine
{
    int number = 0;
    std::string text;       // without trailing blanks and without a closing " \"
    bool hardBreak = false; // the line ended with " \": a line break inside the paragraph
};

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

std::string trimRight(std::string_view s)
{
    std::size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ')
        --end;
    return std::string(s.substr(0, end));
}

std::string trimLeft(std::string_view s)
{
    std::size_t start = 0;
    while (start < s.size() && s[start] == ' ')
        ++start;
    return std::string(s.substr(start));
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// --- List placeholders -----------------------------------------------------------------------

// The whole text is one numbered placeholder with "#" in place of its number: "<discovery #..3>".
bool isListPlaceholder(const std::string& textForm)
{
    const auto found =
        quillomat::numberedPlaceholders(textForm, quillomat::PlaceholderForm::Text, quillomat::CodePage::utf8());
    return found.size() == 1 && found.front().isList() && found.front().length == textForm.size();
}

// --- Inline content -------------------------------------------------------------------------

enum class SpanKind
{
    Text,
    Placeholder,
    StrongOpen,
    StrongClose,
    EmOpen,
    EmClose,
    Break
};

struct Span
{
    SpanKind kind;
    std::string text; // Text: the characters; Placeholder: its text form, "<activity>"
};

using Inline = std::vector<Span>;

// Reads the inline markup of one paragraph: **bold**, _italic_ (underscores at word
// edges only, so a name like snake_case stays as it is), placeholders in text form and
// the line breaks of lines that ended with " \". Any other "<" or ">" is an error, so
// that a mistyped placeholder cannot slip into the templates as plain text.
class InlineParser
{
public:
    InlineParser(const std::string& file, const std::vector<SourceLine>& lines) : m_file(file)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (char c : lines[i].text)
                append(c, lines[i].number);
            if (i + 1 < lines.size())
                append(lines[i].hardBreak ? '\n' : ' ', lines[i].number);
        }
    }

    Inline parse()
    {
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '\n') {
                flushText();
                m_out.push_back({SpanKind::Break, {}});
            } else if (c == '<') {
                i = placeholder(i);
            } else if (c == '>') {
                fail(i, "a literal \">\" is not allowed: \">\" only closes a placeholder such as <activity>");
            } else if (c == '*' && i + 1 < m_text.size() && m_text[i + 1] == '*') {
                toggle(SpanKind::StrongOpen, i);
                ++i;
            } else if (c == '_' && emphasisMarker(i)) {
                toggle(SpanKind::EmOpen, i);
            } else {
                m_pending += c;
            }
        }
        flushText();
        if (!m_open.empty()) {
            const auto [kind, at] = m_open.back();
            fail(at, kind == SpanKind::StrongOpen ? "\"**\" is never closed" : "\"_\" is never closed");
        }
        return m_out;
    }

private:
    void append(char c, int line)
    {
        m_text += c;
        m_lineOf.push_back(line);
    }

    [[noreturn]] void fail(std::size_t at, const std::string& message) const
    {
        throw SourceError(m_file, m_lineOf[at], message);
    }

    void flushText()
    {
        if (!m_pending.empty())
            m_out.push_back({SpanKind::Text, m_pending});
        m_pending.clear();
    }

    std::size_t placeholder(std::size_t at)
    {
        const std::size_t close = m_text.find_first_of("<>\n", at + 1);
        if (close == std::string::npos || m_text[close] != '>' || m_lineOf[close] != m_lineOf[at])
            fail(at, "a literal \"<\" is not allowed: \"<\" only opens a placeholder such as <activity>");
        const std::string name = m_text.substr(at + 1, close - at - 1);
        const bool wellFormed = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
                                std::all_of(name.begin(), name.end(), [](char c) {
                                    return isAlnum(c) || c == ' ' || c == '\'' || c == '#' || c == '.';
                                });
        if (!wellFormed)
            fail(at, "\"<" + name +
                         ">\" is no placeholder: a placeholder is a name of letters, digits and blanks "
                         "between \"<\" and \">\"");
        if (name.find_first_of("#.") != std::string::npos && !isListPlaceholder("<" + name + ">"))
            fail(at, "\"<" + name +
                         ">\" is no list placeholder: write a numbered placeholder with \"#\", \"#..K\", "
                         "\"#J..\" or \"#J..K\" in place of its number, such as <discovery #> or <bonus #..5>");
        flushText();
        m_out.push_back({SpanKind::Placeholder, "<" + name + ">"});
        return close;
    }

    // A placeholder counts as a word for the underscore rule, so "_<product>_" is italic.
    bool wordCharAt(std::size_t i) const
    {
        if (i >= m_text.size())
            return false;
        const char c = m_text[i];
        return isAlnum(c) || c == '<' || c == '>';
    }

    bool emphasisMarker(std::size_t i) const
    {
        const bool spaceBefore = i == 0 || m_text[i - 1] == ' ' || m_text[i - 1] == '\n';
        const bool spaceAfter = i + 1 >= m_text.size() || m_text[i + 1] == ' ' || m_text[i + 1] == '\n';
        const bool opens = !(i > 0 && wordCharAt(i - 1)) && !spaceAfter;
        const bool closes = !spaceBefore && !wordCharAt(i + 1);
        return isOpen(SpanKind::EmOpen) ? closes : opens;
    }

    bool isOpen(SpanKind kind) const
    {
        return std::any_of(m_open.begin(), m_open.end(), [kind](const auto& entry) { return entry.first == kind; });
    }

    void toggle(SpanKind openKind, std::size_t at)
    {
        const SpanKind closeKind = openKind == SpanKind::StrongOpen ? SpanKind::StrongClose : SpanKind::EmClose;
        flushText();
        if (!m_open.empty() && m_open.back().first == openKind) {
            m_open.pop_back();
            m_out.push_back({closeKind, {}});
        } else if (isOpen(openKind)) {
            fail(at, "\"**\" and \"_\" overlap: close the inner one first");
        } else {
            m_open.emplace_back(openKind, at);
            m_out.push_back({openKind, {}});
        }
    }

    const std::string& m_file;
    std::string m_text;
    std::vector<int> m_lineOf;
    std::string m_pending;
    Inline m_out;
    std::vector<std::pair<SpanKind, std::size_t>> m_open;
};

// --- Blocks ---------------------------------------------------------------------------------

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
    std::vector<int> partLines; // the source line each part starts on
    bool repeated = false;      // a quote written on one line, once per item of its list
};

struct Letter
{
    int number = 0;
    std::string title;
    std::string angle;
    std::string length;
    Inline titleInline;
    std::vector<Block> blocks;
    std::vector<std::string> placeholders; // text forms, in the order they first appear
};

// The kind of block a line starts, and the length of its marker.
struct LineStart
{
    BlockKind kind;
    std::size_t markerLength;
};

std::size_t numberedMarkerLength(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    if (i > 0 && i + 1 < line.size() && line[i] == '.' && line[i + 1] == ' ')
        return i + 2;
    return 0;
}

LineStart classify(const std::string& file, const SourceLine& line)
{
    const std::string& t = line.text;
    auto fail = [&](const std::string& message) -> LineStart { throw SourceError(file, line.number, message); };
    if (startsWith(t, " "))
        return {BlockKind::Continuation, 0};
    if (startsWith(t, "#")) {
        if (startsWith(t, "### "))
            return {BlockKind::Heading3, 4};
        if (startsWith(t, "## "))
            return {BlockKind::Heading2, 3};
        if (startsWith(t, "# "))
            return {BlockKind::Heading1, 2};
        return fail("unknown block syntax: a heading is \"# \", \"## \" or \"### \" followed by its text");
    }
    if (t == "***")
        return {BlockKind::Rule, 3};
    if (startsWith(t, "*") && !startsWith(t, "**"))
        return fail("unknown block syntax: a list item starts with \"- \", a rule is \"***\" alone");
    if (startsWith(t, "[")) {
        if (startsWith(t, "[button: ") && t.back() == ']' && t.size() > 10)
            return {BlockKind::Button, 9};
        return fail("unknown block syntax: a call to action is \"[button: text]\" alone on its line");
    }
    if (startsWith(t, ">")) {
        if (startsWith(t, "> ") && t.size() > 2)
            return {BlockKind::Quote, 2};
        return fail("unknown block syntax: a quote line starts with \"> \" followed by text");
    }
    if (startsWith(t, "!")) {
        if (startsWith(t, "! ") && t.size() > 2)
            return {BlockKind::Box, 2};
        return fail("unknown block syntax: a box line starts with \"! \" followed by text");
    }
    if (startsWith(t, "-") && !startsWith(t, "--")) {
        if (startsWith(t, "- ") && t.size() > 2)
            return {BlockKind::BulletList, 2};
        return fail("unknown block syntax: a list item starts with \"- \" followed by text");
    }
    if (const std::size_t n = numberedMarkerLength(t); n > 0)
        return {BlockKind::NumberedList, n};
    const std::string lower = lowerAscii(t.substr(0, 5));
    if (startsWith(lower, "ps: "))
        return {BlockKind::PostScript, 4};
    if (startsWith(lower, "pps: "))
        return {BlockKind::PostPostScript, 5};
    for (std::string_view other : {"+ ", "|", "```"}) {
        if (startsWith(t, other))
            return fail("unknown block syntax \"" + std::string(other) + "\"");
    }
    return {BlockKind::Paragraph, 0};
}

bool standsAlone(BlockKind kind)
{
    return kind == BlockKind::Heading1 || kind == BlockKind::Heading2 || kind == BlockKind::Heading3 ||
           kind == BlockKind::Rule || kind == BlockKind::Button;
}

bool isParagraphLike(BlockKind kind)
{
    return kind == BlockKind::Paragraph || kind == BlockKind::PostScript || kind == BlockKind::PostPostScript;
}

std::string_view kindName(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Quote:
        return "quote (\"> \")";
    case BlockKind::BulletList:
        return "list (\"- \")";
    case BlockKind::NumberedList:
        return "numbered list (\"1. \")";
    case BlockKind::Box:
        return "box (\"! \")";
    case BlockKind::PostScript:
    case BlockKind::PostPostScript:
        return "P.S. (\"ps: \")";
    default:
        return "paragraph";
    }
}

SourceLine withoutMarker(const SourceLine& line, std::size_t markerLength)
{
    SourceLine out = line;
    out.text = trimLeft(std::string_view(line.text).substr(markerLength));
    return out;
}

// --- Repeated lines --------------------------------------------------------------------------

bool isRepeated(const Inline& in)
{
    return std::any_of(in.begin(), in.end(), [](const Span& span) {
        return span.kind == SpanKind::Placeholder && span.text.find('#') != std::string::npos;
    });
}

// A part that the program writes once per item must come out as one line in both files,
// and its list placeholders must agree on the range.
void checkRepeatedLine(const std::string& file, int line, const Inline& in)
{
    std::string placeholders;
    for (const Span& span : in) {
        if (span.kind == SpanKind::Break && isRepeated(in))
            throw SourceError(file, line, "a line written once per item cannot hold a line break (\" \\\")");
        if (span.kind == SpanKind::Placeholder)
            placeholders += span.text + " ";
    }
    const auto lists =
        quillomat::templateLists(placeholders, quillomat::PlaceholderForm::Text, quillomat::CodePage::utf8());
    if (!lists.repeated.empty() && lists.repeated.front().conflictingRanges)
        throw SourceError(file, line,
                          "the list placeholders of one line share its range: write the range once (the others "
                          "take \"#\") or the same range on each");
}

void checkRepeatedLines(const std::string& file, Block& block)
{
    for (std::size_t i = 0; i < block.parts.size(); ++i) {
        if (!isRepeated(block.parts[i]))
            continue;
        if (block.kind == BlockKind::NumberedList)
            throw SourceError(file, block.partLines[i],
                              "a numbered list cannot hold a line written once per item (its text file numbers "
                              "the lines): use a list of \"- \" lines");
        if (block.kind == BlockKind::Button)
            throw SourceError(file, block.partLines[i], "a call to action is not written once per item");
        checkRepeatedLine(file, block.partLines[i], block.parts[i]);
    }
    if (block.kind != BlockKind::Quote)
        return;
    const bool attributionRepeated = block.attribution && isRepeated(*block.attribution);
    if (!attributionRepeated && std::none_of(block.parts.begin(), block.parts.end(), isRepeated))
        return;
    // A quote written once per item (a testimonial and its author) is one line: its text
    // and its attribution must stay together in each copy.
    if (block.parts.size() != 1)
        throw SourceError(file, block.line,
                          "a quote written once per item is one \"> \" line, with at most a \"> -- \" line "
                          "after it");
    Inline whole = block.parts.front();
    if (block.attribution)
        whole.insert(whole.end(), block.attribution->begin(), block.attribution->end());
    checkRepeatedLine(file, block.line, whole);
    block.repeated = true;
}

// Builds one block from its lines (one or more non-empty lines of the same kind).
Block makeBlock(const std::string& file, const std::vector<SourceLine>& lines)
{
    const LineStart first = classify(file, lines.front());
    if (first.kind == BlockKind::Continuation)
        throw SourceError(file, lines.front().number, "a block does not start with blanks");
    Block block{first.kind, lines.front().number, {}, std::nullopt, {}, false};

    if (standsAlone(first.kind)) {
        SourceLine content = withoutMarker(lines.front(), first.markerLength);
        if (first.kind == BlockKind::Button)
            content.text = trimRight(content.text.substr(0, content.text.size() - 1));
        if (first.kind != BlockKind::Rule) {
            block.parts.push_back(InlineParser(file, {content}).parse());
            block.partLines.push_back(content.number);
        }
        return block;
    }

    if (isParagraphLike(first.kind)) {
        std::vector<SourceLine> content{withoutMarker(lines.front(), first.markerLength)};
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const LineStart start = classify(file, lines[i]);
            if (start.kind != BlockKind::Paragraph && start.kind != BlockKind::Continuation)
                throw SourceError(file, lines[i].number,
                                  std::string("a ") + std::string(kindName(start.kind)) +
                                      " line inside a paragraph: separate blocks by an empty line");
            content.push_back(withoutMarker(lines[i], 0));
        }
        block.parts.push_back(InlineParser(file, content).parse());
        block.partLines.push_back(content.front().number);
        return block;
    }

    // Quote, box and lists: one part per line; a line that ended with " \" goes on in the
    // next line of the block, and in lists an indented line goes on in the item above it.
    const bool isList = first.kind == BlockKind::BulletList || first.kind == BlockKind::NumberedList;
    std::vector<std::vector<SourceLine>> parts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineStart start = classify(file, lines[i]);
        const bool continues = i > 0 && (lines[i - 1].hardBreak || (isList && start.kind == BlockKind::Continuation));
        if (start.kind != first.kind && !(isList && start.kind == BlockKind::Continuation))
            throw SourceError(file, lines[i].number,
                              "this line does not belong to the " + std::string(kindName(first.kind)) +
                                  " above it: separate blocks by an empty line");
        SourceLine content = withoutMarker(lines[i], start.markerLength);
        if (continues)
            parts.back().push_back(content);
        else
            parts.push_back({content});
    }
    if (first.kind == BlockKind::Quote && parts.size() > 1 && startsWith(parts.back().front().text, "-- ")) {
        SourceLine by = parts.back().front();
        by.text = trimLeft(std::string_view(by.text).substr(3));
        if (parts.back().size() > 1)
            throw SourceError(file, by.number, "the attribution of a quote is one line");
        block.attribution = InlineParser(file, {by}).parse();
        parts.pop_back();
    }
    for (const auto& part : parts) {
        block.parts.push_back(InlineParser(file, part).parse());
        block.partLines.push_back(part.front().number);
    }
    return block;
}

void addPlaceholders(Letter& letter, const Inline& in)
{
    for (const Span& span : in) {
        if (span.kind == SpanKind::Placeholder &&
            std::find(letter.placeholders.begin(), letter.placeholders.end(), span.text) == letter.placeholders.end())
            letter.placeholders.push_back(span.text);
    }
}

Letter parseLetter(const std::string& file, int number, std::string_view text)
{
    const std::vector<std::string> raw = splitLines(text);
    std::vector<SourceLine> lines;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        for (char c : raw[i]) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '\t')
                throw SourceError(file, lineNumber, "a tab: indent with blanks");
            if (u >= 0x80 || u < 0x20 || u == 0x7f)
                throw SourceError(file, lineNumber,
                                  "a character outside printable ASCII: write straight quotes and \"--\" for a dash");
        }
        SourceLine line{lineNumber, trimRight(raw[i]), false};
        if (line.text.size() >= 2 && line.text.ends_with(" \\")) {
            line.text = trimRight(std::string_view(line.text).substr(0, line.text.size() - 2));
            line.hardBreak = true;
        }
        lines.push_back(line);
    }

    Letter letter;
    letter.number = number;
    std::map<std::string, std::string*> header{
        {"title", &letter.title}, {"angle", &letter.angle}, {"length", &letter.length}};
    if (std::none_of(lines.begin(), lines.end(), [](const SourceLine& line) { return line.text == "---"; }))
        throw SourceError(file, 1, "missing header: title, angle and length, then a line \"---\"");
    std::size_t bodyStart = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SourceLine& line = lines[i];
        if (line.text == "---") {
            for (const auto& [key, value] : header) {
                if (value->empty())
                    throw SourceError(file, line.number, "missing header field \"" + key + ":\"");
            }
            bodyStart = i + 1;
            break;
        }
        if (line.text.empty())
            continue;
        const std::size_t colon = line.text.find(": ");
        const auto field = colon == std::string::npos ? header.end() : header.find(line.text.substr(0, colon));
        if (field == header.end())
            throw SourceError(file, line.number, "a header line is \"title: ...\", \"angle: ...\" or \"length: ...\"");
        if (!field->second->empty())
            throw SourceError(file, line.number, "header field \"" + field->first + ":\" given twice");
        *field->second = trimLeft(std::string_view(line.text).substr(colon + 2));
        if (field->second->empty())
            throw SourceError(file, line.number, "header field \"" + field->first + ":\" is empty");
        if (field->first == "length" && letter.length != "short" && letter.length != "medium" &&
            letter.length != "long")
            throw SourceError(file, line.number, "length is short, medium or long");
        if (field->first == "title") {
            letter.titleInline = InlineParser(file, {SourceLine{line.number, letter.title, false}}).parse();
            if (isRepeated(letter.titleInline))
                throw SourceError(file, line.number, "the title is not written once per item");
        }
    }

    std::vector<SourceLine> pending;
    auto flush = [&] {
        if (!pending.empty()) {
            letter.blocks.push_back(makeBlock(file, pending));
            checkRepeatedLines(file, letter.blocks.back());
        }
        pending.clear();
    };
    for (std::size_t i = bodyStart; i < lines.size(); ++i) {
        if (lines[i].text.empty()) {
            flush();
            continue;
        }
        // Headings, rules and buttons are blocks of their own even without an empty line around them.
        if (standsAlone(classify(file, lines[i]).kind)) {
            flush();
            pending.push_back(lines[i]);
            flush();
            continue;
        }
        pending.push_back(lines[i]);
    }
    flush();

    const auto headings = std::count_if(letter.blocks.begin(), letter.blocks.end(),
                                        [](const Block& b) { return b.kind == BlockKind::Heading1; });
    if (headings != 1) {
        const int at = headings == 0 ? static_cast<int>(lines.size()) : [&] {
            int seen = 0;
            for (const Block& b : letter.blocks) {
                if (b.kind == BlockKind::Heading1 && ++seen == 2)
                    return b.line;
            }
            return 1;
        }();
        throw SourceError(file, std::max(at, 1), "a letter has exactly one \"# \" headline");
    }

    addPlaceholders(letter, letter.titleInline);
    for (const Block& block : letter.blocks) {
        for (const Inline& part : block.parts)
            addPlaceholders(letter, part);
        if (block.attribution)
            addPlaceholders(letter, *block.attribution);
        if (block.kind == BlockKind::Button)
            addPlaceholders(letter, {{SpanKind::Placeholder, "<location>"}});
    }
    return letter;
}

// --- Plain text -----------------------------------------------------------------------------

std::string textInline(const Inline& in)
{
    std::string out;
    for (const Span& span : in) {
        if (span.kind == SpanKind::Text || span.kind == SpanKind::Placeholder)
            out += span.text;
        else if (span.kind == SpanKind::Break)
            out += kCrLf;
    }
    return out;
}

std::string renderText(const Letter& letter)
{
    std::vector<std::string> blocks;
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
            for (const Inline& part : block.parts)
                line("* " + textInline(part));
            break;
        case BlockKind::NumberedList:
            for (std::size_t i = 0; i < block.parts.size(); ++i)
                line(std::to_string(i + 1) + ". " + textInline(block.parts[i]));
            break;
        case BlockKind::Box:
            for (std::size_t i = 0; i < block.parts.size(); ++i) {
                if (i > 0)
                    text += kCrLf;
                line(textInline(block.parts[i]));
            }
            break;
        case BlockKind::Button:
            line(">> " + textInline(block.parts.front()) + ": <location>");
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

// --- HTML -----------------------------------------------------------------------------------

std::string htmlPlaceholder(std::string_view textForm)
{
    return "&lt;" + std::string(textForm.substr(1, textForm.size() - 2)) + "&gt;";
}

// Escapes text for HTML and writes "--" as a dash. Quotes stay straight, as the answers
// that go into the same sentences are typed. `previous` is the character before, across spans.
std::string htmlText(std::string_view text, char& previous)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const bool spaced = previous == ' ' && i + 2 < text.size() && text[i + 2] == ' ';
            out += spaced ? "&ndash;" : "&mdash;";
            ++i;
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
        previous = c;
    }
    return out;
}

std::string htmlInline(const Inline& in, bool markup = true)
{
    std::string out;
    char previous = '\0';
    for (const Span& span : in) {
        switch (span.kind) {
        case SpanKind::Text:
            out += htmlText(span.text, previous);
            break;
        case SpanKind::Placeholder:
            out += htmlPlaceholder(span.text);
            previous = 'a';
            break;
        case SpanKind::StrongOpen:
            out += markup ? "<strong>" : "";
            break;
        case SpanKind::StrongClose:
            out += markup ? "</strong>" : "";
            break;
        case SpanKind::EmOpen:
            out += markup ? "<em>" : "";
            break;
        case SpanKind::EmClose:
            out += markup ? "</em>" : "";
            break;
        case SpanKind::Break:
            out += markup ? "<br>\r\n" : " ";
            previous = '\n';
            break;
        }
    }
    return out;
}

struct Accent
{
    std::string_view colour; // headings, rules, the button: dark enough for white text on it
    std::string_view tint;   // backgrounds of quotes and boxes
};

// Ten accents, one per letter number in turn, so that neighbouring letters never look alike.
constexpr std::array<Accent, 10> kAccents{{
    {"#1f6f78", "#e8f3f4"}, // teal
    {"#8c2f39", "#f8ecee"}, // burgundy
    {"#2c4f8f", "#ebf0f9"}, // navy
    {"#2f6b3a", "#ebf4ed"}, // forest
    {"#6d3b7a", "#f4edf6"}, // plum
    {"#a4471b", "#fbf0ea"}, // rust
    {"#36607a", "#ecf2f6"}, // steel
    {"#5f5e16", "#f4f4e5"}, // olive
    {"#a12c52", "#faecf1"}, // raspberry
    {"#4338a0", "#efeefa"}, // indigo
}};

constexpr std::string_view kSerif =
    "Georgia, \"Iowan Old Style\", \"Palatino Linotype\", Palatino, \"Times New Roman\", serif";
constexpr std::string_view kSans =
    "system-ui, -apple-system, \"Segoe UI\", Roboto, \"Helvetica Neue\", Arial, sans-serif";

std::string styleSheet(const Letter& letter)
{
    const Accent& accent = kAccents[static_cast<std::size_t>(letter.number - 1) % kAccents.size()];
    // Long letters read as a sales page (serif, centred headline); short ones as an email.
    const bool isShort = letter.length == "short";
    const std::string bodyFont(isShort ? kSans : kSerif);
    const std::string headlineAlign = letter.length == "long" ? "center" : "left";
    const std::string column = isShort ? "38rem" : "44rem";

    std::string css;
    auto rule = [&css](const std::string& text) {
        css += text;
        css += kCrLf;
    };
    rule(":root { --accent: " + std::string(accent.colour) + "; --tint: " + std::string(accent.tint) + "; }");
    rule("*, *::before, *::after { box-sizing: border-box; }");
    rule("html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }");
    rule("body { margin: 0; padding: 2.5rem 1rem; background: #f3f1ec; color: #26231f; font-family: " + bodyFont +
         "; font-size: 1.125rem; line-height: 1.65; }");
    rule(".letter { max-width: " + column +
         "; margin: 0 auto; padding: 3rem 3.25rem; background: #fff; border-top: 0.4rem solid var(--accent); "
         "border-radius: 0.25rem; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.08), 0 0.5rem 1.5rem rgba(0, 0, 0, 0.06); }");
    rule("h1, h2, h3, cite, .cta a { font-family: " + std::string(kSans) + "; }");
    rule("h1 { margin: 0 0 1.75rem; color: var(--accent); font-size: 2rem; line-height: 1.2; text-align: " +
         headlineAlign + "; }");
    rule("h2 { margin: 2.25rem 0 0.75rem; color: var(--accent); font-size: 1.45rem; line-height: 1.3; }");
    rule("h3 { margin: 1.75rem 0 0.5rem; font-size: 1.15rem; line-height: 1.35; }");
    rule("p, ul, ol { margin: 0 0 1.1rem; }");
    rule("ul, ol { padding-left: 1.5rem; }");
    rule("li { margin: 0 0 0.5rem; padding-left: 0.25rem; }");
    rule("li::marker { color: var(--accent); font-weight: 700; }");
    rule("a { color: var(--accent); }");
    rule("blockquote { margin: 1.75rem 0; padding: 1rem 1.25rem; border-left: 0.25rem solid var(--accent); "
         "background: var(--tint); font-style: italic; }");
    rule("blockquote p { margin: 0 0 0.5rem; }");
    rule("blockquote p:last-child { margin-bottom: 0; }");
    rule("blockquote .by { font-style: normal; font-size: 0.95rem; }");
    rule("cite { font-style: normal; font-weight: 600; }");
    rule(".box { margin: 2rem 0; padding: 1.25rem 1.5rem; border: 2px dashed var(--accent); border-radius: 0.5rem; "
         "background: var(--tint); }");
    rule(".box p:last-child { margin-bottom: 0; }");
    rule(".cta { margin: 2rem 0; text-align: center; }");
    rule(".cta a { display: inline-block; max-width: 100%; padding: 0.85rem 1.75rem; border-radius: 0.4rem; "
         "background: var(--accent); color: #fff; font-weight: 700; line-height: 1.35; text-decoration: none; }");
    rule(".cta a:hover, .cta a:focus { text-decoration: underline; }");
    rule("hr { width: 40%; margin: 2.25rem auto; border: 0; border-top: 1px solid #d8d4cc; }");
    rule(".ps { margin-top: 1.75rem; }");
    rule(".ps strong { color: var(--accent); }");
    rule("@media (max-width: 46rem) {");
    rule("  body { padding: 0; font-size: 1.0625rem; }");
    rule("  .letter { padding: 1.75rem 1.25rem; border-radius: 0; box-shadow: none; }");
    rule("  h1 { font-size: 1.55rem; }");
    rule("  h2 { font-size: 1.3rem; }");
    rule("}");
    rule("@media print {");
    rule("  @page { margin: 2cm; }");
    rule("  body { padding: 0; background: #fff; color: #000; font-size: 11pt; }");
    rule("  .letter { max-width: none; padding: 0; border: 0; box-shadow: none; }");
    rule("  h1 { font-size: 20pt; }");
    rule("  h2 { font-size: 15pt; }");
    rule("  h3 { font-size: 12pt; }");
    rule("  h1, h2, h3 { break-after: avoid; }");
    rule("  blockquote, .box, li { break-inside: avoid; }");
    rule("  .cta a { padding: 0; background: none; color: #000; text-decoration: underline; }");
    rule("  .cta a::after { content: \" (\" attr(href) \")\"; font-weight: 400; }");
    rule("}");
    return css;
}

std::string renderHtml(const Letter& letter)
{
    std::string out;
    auto line = [&out](const std::string& s) {
        out += s;
        out += kCrLf;
    };
    line("<!DOCTYPE html>");
    line("<html lang=\"en\">");
    line("<head>");
    line("<meta charset=\"utf-8\">");
    line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    line("<title>" + htmlInline(letter.titleInline, false) + "</title>");
    line("<style>");
    out += styleSheet(letter);
    line("</style>");
    line("</head>");
    line("<body>");
    line("<main class=\"letter\">");
    for (const Block& block : letter.blocks) {
        switch (block.kind) {
        case BlockKind::Heading1:
            line("<h1>" + htmlInline(block.parts.front()) + "</h1>");
            break;
        case BlockKind::Heading2:
            line("<h2>" + htmlInline(block.parts.front()) + "</h2>");
            break;
        case BlockKind::Heading3:
            line("<h3>" + htmlInline(block.parts.front()) + "</h3>");
            break;
        case BlockKind::Paragraph:
            line("<p>" + htmlInline(block.parts.front()) + "</p>");
            break;
        case BlockKind::Quote:
            if (block.repeated) {
                line("<blockquote><p>" + htmlInline(block.parts.front()) + "</p>" +
                     (block.attribution
                          ? "<p class=\"by\">&mdash; <cite>" + htmlInline(*block.attribution) + "</cite></p>"
                          : std::string()) +
                     "</blockquote>");
                break;
            }
            line("<blockquote>");
            for (const Inline& part : block.parts)
                line("<p>" + htmlInline(part) + "</p>");
            if (block.attribution)
                line("<p class=\"by\">&mdash; <cite>" + htmlInline(*block.attribution) + "</cite></p>");
            line("</blockquote>");
            break;
        case BlockKind::BulletList:
        case BlockKind::NumberedList: {
            const std::string tag = block.kind == BlockKind::BulletList ? "ul" : "ol";
            line("<" + tag + ">");
            for (const Inline& part : block.parts)
                line("<li>" + htmlInline(part) + "</li>");
            line("</" + tag + ">");
            break;
        }
        case BlockKind::Box:
            line("<div class=\"box\">");
            for (const Inline& part : block.parts)
                line("<p>" + htmlInline(part) + "</p>");
            line("</div>");
            break;
        case BlockKind::Button:
            line("<p class=\"cta\"><a href=\"" + htmlPlaceholder("<location>") + "\">" +
                 htmlInline(block.parts.front()) + "</a></p>");
            break;
        case BlockKind::Rule:
            line("<hr>");
            break;
        case BlockKind::PostScript:
            line("<p class=\"ps\"><strong>P.S.</strong> " + htmlInline(block.parts.front()) + "</p>");
            break;
        case BlockKind::PostPostScript:
            line("<p class=\"ps\"><strong>P.P.S.</strong> " + htmlInline(block.parts.front()) + "</p>");
            break;
        case BlockKind::Continuation:
            break;
        }
    }
    line("</main>");
    line("</body>");
    line("</html>");
    return out;
}

// --- The table of letters -------------------------------------------------------------------

// "bonus 3" -> ("bonus ", 3, ""), "badlogic part 2 consequence" -> ("badlogic part ", 2,
// " consequence"); names without a blank before a number stay whole.
struct NameParts
{
    std::string prefix;
    int number = 0;
    std::string suffix;
};

std::optional<NameParts> numbered(std::string_view name)
{
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (isDigit(name[i]) && name[i - 1] == ' ') {
            std::size_t end = i;
            while (end < name.size() && isDigit(name[end]))
                ++end;
            if (end - i > 3)
                return std::nullopt;
            return NameParts{std::string(name.substr(0, i)), std::stoi(std::string(name.substr(i, end - i))),
                             std::string(name.substr(end))};
        }
    }
    return std::nullopt;
}

std::string numberRanges(std::set<int> numbers)
{
    std::string out;
    for (auto it = numbers.begin(); it != numbers.end();) {
        int last = *it;
        auto next = std::next(it);
        while (next != numbers.end() && *next == last + 1) {
            last = *next;
            ++next;
        }
        if (!out.empty())
            out += "/";
        out += std::to_string(*it);
        if (last != *it)
            out += "-" + std::to_string(last);
        it = next;
    }
    return out;
}

// The placeholders of a letter in short: "activity, product, bonus 3-5, fact 1/3".
std::string answersUsed(const Letter& letter, const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> groups; // (prefix, suffix), first appearance order
    std::map<std::pair<std::string, std::string>, std::set<int>> numbers;
    std::vector<std::string> order; // names as shown, with "#" standing for a number group
    for (const std::string& placeholder : letter.placeholders) {
        std::string name = placeholder.substr(1, placeholder.size() - 2);
        if (name == "practitioner" && text.find("<practitioner>s") != std::string::npos)
            name = "practitioner(s)";
        if (const auto parts = numbered(name)) {
            const auto key = std::make_pair(parts->prefix, parts->suffix);
            if (!numbers.contains(key))
                groups.push_back(key);
            numbers[key].insert(parts->number);
            order.push_back("#" + parts->prefix + "#" + parts->suffix);
        } else {
            order.push_back(name);
        }
    }
    std::vector<std::string> shown;
    for (const std::string& name : order) {
        std::string item = name;
        if (name.front() == '#') {
            const std::size_t split = name.find('#', 1);
            const auto key = std::make_pair(name.substr(1, split - 1), name.substr(split + 1));
            item = key.first + numberRanges(numbers[key]) + key.second;
        }
        if (std::find(shown.begin(), shown.end(), item) == shown.end())
            shown.push_back(item);
    }
    std::string out;
    for (const std::string& item : shown)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

std::string markdownCell(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '<' || c == '|' || c == '*' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string renderReadme(const std::vector<Letter>& letters, const std::vector<std::string>& texts)
{
    std::map<std::string, int> lengths;
    for (const Letter& letter : letters)
        ++lengths[letter.length];
    std::ostringstream out;
    out << "# Letter templates\n"
           "\n"
           "The program fills these templates with the answers of a project and writes one letter per\n"
           "template. Each letter comes twice: `TemplateN.html` for the HTML letters and `TemplateN.txt` for\n"
           "the plain-text letters. In the text files placeholders are written `<activity>`; in the HTML\n"
           "files `&lt;activity&gt;`. Each text paragraph is one line, which the program wraps at 65\n"
           "columns once the answers are in.\n"
           "\n"
           "Do not edit these files by hand: they are rendered from `templates-src/letterNN.txt`, and a test\n"
           "fails when they differ from what the sources give. After changing a source, run\n"
           "\n"
           "    build/bin/render-letters templates-src Templates\n"
           "\n"
        << letters.size() << " letters: " << lengths["short"] << " short, " << lengths["medium"] << " medium, "
        << lengths["long"]
        << " long. The last column lists the placeholders each letter uses, without\n"
           "their brackets (\"fact 1-3\" stands for fact 1 to fact 3, \"fact 1/3\" for fact 1 and fact 3).\n"
           "\"fact #\" is a line written once for every fact the seller lists, \"fact #..3\" one for each of at\n"
           "most the first three, \"fact #2..\" one for each from the second on; the bonus lists start at\n"
           "bonus 3, as bonus 1 and bonus 2 are answers of their own.\n"
           "\n"
           "| # | Title | Angle | Length | Answers used |\n"
           "|---:|---|---|---|---|\n";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const Letter& letter = letters[i];
        out << "| " << letter.number << " | " << markdownCell(letter.title) << " | " << markdownCell(letter.angle)
            << " | " << letter.length << " | " << markdownCell(answersUsed(letter, texts[i])) << " |\n";
    }
    std::string text = out.str();
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += kCrLf;
        else
            crlf += c;
    }
    return crlf;
}

// --- Files ----------------------------------------------------------------------------------

std::optional<std::string> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        throw IoError("cannot read " + path.string());
    return buffer.str();
}

void writeWhole(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw IoError("cannot write " + path.string());
}

// letterNN.txt with NN from 01 to 50 gives N; other names give nothing.
std::optional<int> letterNumber(const std::string& fileName)
{
    if (fileName.size() != 12 || !startsWith(fileName, "letter") || !fileName.ends_with(".txt") ||
        !isDigit(fileName[6]) || !isDigit(fileName[7]))
        return std::nullopt;
    return (fileName[6] - '0') * 10 + (fileName[7] - '0');
}

int run(bool check, const fs::path& sourceDir, const fs::path& outDir)
{
    std::vector<std::pair<int, fs::path>> sources;
    std::error_code error;
    for (fs::directory_iterator it(sourceDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (const auto number = letterNumber(name)) {
            if (*number < 1 || *number > kLetterCount)
                throw SourceError(it->path().string(), 1, "letters are numbered 01 to " + std::to_string(kLetterCount));
            sources.emplace_back(*number, it->path());
        }
    }
    if (error)
        throw IoError("cannot list " + sourceDir.string() + ": " + error.message());
    if (sources.empty())
        throw IoError("no letter sources (letter01.txt ...) in " + sourceDir.string());
    std::sort(sources.begin(), sources.end());

    std::vector<Letter> letters;
    std::vector<std::string> texts;
    std::map<std::string, std::string> files; // file name in OUT_DIR -> content
    for (const auto& [number, path] : sources) {
        const auto text = readWhole(path);
        if (!text)
            throw IoError("cannot open " + path.string());
        letters.push_back(parseLetter(path.string(), number, *text));
        texts.push_back(renderText(letters.back()));
        const std::string base = "Template" + std::to_string(number);
        files[base + ".html"] = renderHtml(letters.back());
        files[base + ".txt"] = texts.back();
    }
    files["README.md"] = renderReadme(letters, texts);

    int differing = 0;
    for (const auto& [name, content] : files) {
        const fs::path target = outDir / name;
        const auto current = readWhole(target);
        if (current == content)
            continue;
        if (check) {
            std::cout << target.string() << (current ? " differs from its source" : " is missing") << "\n";
            ++differing;
        } else {
            writeWhole(target, content);
            std::cout << "wrote " << target.string() << "\n";
        }
    }
    // A template without a source would ship a letter that nobody can re-render.
    for (fs::directory_iterator it(outDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (startsWith(name, "Template") && (name.ends_with(".html") || name.ends_with(".txt")) &&
            !files.contains(name)) {
            std::cout << it->path().string() << " has no source in " << sourceDir.string() << "\n";
            if (check)
                ++differing;
        }
    }
    if (check && differing > 0) {
        std::cout << differing << " file(s) differ from the sources: run render-letters " << sourceDir.string() << " "
                  << outDir.string() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args.front() == "--check";
    if (check)
        args.erase(args.begin());
    if (args.size() != 2) {
        std::cerr << "usage: render-letters [--check] SRC_DIR OUT_DIR\n";
        return 2;
    }
    try {
        return run(check, args[0], args[1]);
    } catch (const SourceError& e) {
        std::cerr << e.what() << "\n";
    } catch (const IoError& e) {
        std::cerr << "render-letters: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "render-letters: " << e.what() << "\n";
    }
    return 2;
}
