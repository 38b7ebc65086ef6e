/*
 * Turns the text of one letter source into a Letter, or stops at the first mistake it finds with a
 * SourceError that names the line. parseLetter checks the characters, reads the header up to "---"
 * and gathers the body into runs of lines that an empty line ends. makeBlock builds a block from
 * such a run: classify tells a line's kind from its first characters, and InlineParser turns the
 * joined text of a part into spans. Rules that need a finished block or the whole letter, such as
 * those for repeated lines, links and the headline, are checked after that.
 */
#include "LetterParser.h"

#include "Strings.h"
#include "generation/ListLines.h"
#include "generation/Wording.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace renderletters {

namespace {

// The number stays with the text through the later cuts of markers and forms, so that an error
// found deep inside a block still points at the right line of the source.
struct SourceLine
{
    int number = 0;
    std::string text;       // without trailing blanks and without a closing " \"
    bool hardBreak = false; // the line ended with " \": a line break inside the paragraph
};

// CR LF, a lone LF and a lone CR each end one line, so "a\r\n\r\nb" gives "a", "" and "b". The
// empty line has to stay in the result: it separates blocks, and an index plus one is the line
// number shown in errors.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            // Skips the LF of a CR LF pair. Counted as an end of its own, it would add an empty
            // line after each line and so tear paragraphs and lists apart.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    // A last line without a line end is kept, while a text that does end with one gets no extra
    // empty line.
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// --- List placeholders -----------------------------------------------------------------------

// The whole text is one numbered placeholder with "#" in place of its number: "<discovery #..3>".
bool isListPlaceholder(const std::string& textForm)
{
    // The length test makes the match cover the whole text, so a name that merely contains a
    // numbered placeholder does not pass.
    const auto found =
        quillomat::numberedPlaceholders(textForm, quillomat::PlaceholderForm::Text, quillomat::CodePage::utf8());
    return found.size() == 1 && found.front().isList() && found.front().length == textForm.size();
}

// --- Wording chosen by the answers ----------------------------------------------------------

constexpr std::string_view kOpeningLabels[] = {"if", "one", "several", "none"};

// The label of a form's opening at `at` ("[" excluded), when one follows with a blank and "<".
std::string_view openingLabelAt(std::string_view text, std::size_t at)
{
    // The blank and "<" are required so that brackets within a sentence, as in "[one of many]",
    // stay plain text. `at` may equal the size of the text, for a "[" at its very end, but not
    // exceed it, as substr would throw. The result points into kOpeningLabels and does not depend
    // on the life of `text`.
    for (const std::string_view label : kOpeningLabels) {
        if (text.substr(at).starts_with(label) && text.substr(at + label.size()).starts_with(" <"))
            return label;
    }
    return {};
}

// Whether the program takes "[label <name>: " as the opening of a form.
bool opensAForm(const std::string& opening)
{
    // The opening is made into a complete form with a one-letter wording, "[if <price>: x]", and
    // run through chooseWording with an empty record. An output equal to the sample is read as
    // "not taken for a form".
    const std::string sample = opening + "x]";
    return quillomat::chooseWording(sample, quillomat::PlaceholderForm::Text, quillomat::ProjectRecord(),
                                    quillomat::CodePage::utf8()) != sample;
}

// --- Inline content -------------------------------------------------------------------------
// Reads the inline markup of one paragraph: **bold**, _italic_ (underscores at word
// edges only, so a name like snake_case stays as it is), placeholders in text form and
// the line breaks of lines that ended with " \". Any other "<" or ">" is an error, so
// that a mistyped placeholder cannot slip into the templates as plain text.
class InlineParser
{
public:
    InlineParser(const std::string& file, const std::vector<SourceLine>& lines) : m_file(file)
    {
        // Joins the lines into one text: a blank where a line simply wraps, "\n" where it ended
        // with a hard break. The last line gets neither, so a hard break there has no effect. The
        // joining character counts as part of the line before it.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (char c : lines[i].text)
                append(c, lines[i].number);
            if (i + 1 < lines.size())
                append(lines[i].hardBreak ? '\n' : ' ', lines[i].number);
        }
    }

    Inline parse()
    {
        // Plain characters collect in m_pending and become one Text span as soon as another span
        // has to be written, which keeps the spans in reading order. A helper that consumes a
        // whole token returns the index of its last character, and the loop's ++i then steps past
        // it. Spans pile up in m_out, so a parser object serves for one call.
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '\n') {
                flushText();
                m_out.push_back({SpanKind::Break, {}});
            } else if (c == '[' && !openingLabelAt(m_text, i + 1).empty()) {
                i = formOpening(i);
            } else if (c == '|') {
                // "|" is reserved everywhere in inline text: outside a form formSeparator refuses
                // it, whereas a "]" outside a form is an ordinary character.
                i = formSeparator(i);
            } else if (c == ']' && !m_forms.empty()) {
                formEnd(i);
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
        // At the end of the text there is no current character to blame, so the stored position of
        // the innermost form or mark still open gives the line for the error.
        if (!m_forms.empty())
            fail(m_forms.back().at, "a form is never closed: end it with \"]\"");
        if (!m_open.empty()) {
            const auto [kind, at] = m_open.back();
            fail(at, kind == SpanKind::StrongOpen ? "\"**\" is never closed" : "\"_\" is never closed");
        }
        return m_out;
    }

private:
    // The one place that extends m_text, so that m_text and m_lineOf keep the same length and
    // fail() can look up the line of a character by its index.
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
        // Nothing is written for empty text, so marks next to each other leave no empty spans
        // between them. checkLinks relies on this: it knows an address paragraph by its single
        // span.
        if (!m_pending.empty())
            m_out.push_back({SpanKind::Text, m_pending});
        m_pending.clear();
    }

    std::size_t placeholder(std::size_t at)
    {
        // The search stops at the next "<", ">" or hard break, and the first hit must be ">".
        // Lines that merely wrap are joined by a blank, so the line numbers are compared too:
        // "<sales" at the end of one line and "page>" on the next is refused, though the joined
        // text would look fine.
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
        // "#" and "." passed the character test above only for the sake of list placeholders, so a
        // name that holds either must be one as a whole.
        if (name.find_first_of("#.") != std::string::npos && !isListPlaceholder("<" + name + ">"))
            fail(at, "\"<" + name +
                         ">\" is no list placeholder: write a numbered placeholder with \"#\", \"#..K\", "
                         "\"#J..\" or \"#J..K\" in place of its number, such as <discovery #> or <bonus #..5>");
        flushText();
        m_out.push_back({SpanKind::Placeholder, "<" + name + ">"});
        return close;
    }

    // "[label <name>: ": a form's opening, checked against what the program takes as one.
    std::size_t formOpening(std::size_t at)
    {
        // For "[if <price>: " at index 0 the label is "if", `name` is 4 (the "<") and `close` is
        // 10 (the ">"). The opening is then the 13 characters from 0 to 12, and the returned index
        // 12 is the blank after the colon, so that the wording starts at 13.
        const std::string_view label = openingLabelAt(m_text, at + 1);
        const std::size_t name = at + 1 + label.size() + 1;
        const std::size_t close = m_text.find_first_of(">\n", name);
        if (close == std::string::npos || m_text[close] != '>' || m_text.compare(close + 1, 2, ": ") != 0)
            fail(at, "a form opens with \"[" + std::string(label) +
                         " <placeholder>: \" and its text, such as [if <price>: Yours for <price>.]");
        const std::string opening = m_text.substr(at, close + 3 - at);
        if (!opensAForm(opening))
            fail(at, "\"" + opening +
                         "\" opens no form: \"if\" takes a question's placeholder, \"one\", \"several\" and "
                         "\"none\" a list placeholder written with \"#\", such as <fact #>");
        flushText();
        // The placeholder of the opening stays inside the token and gets no Placeholder span. For
        // that reason "[one <fact #>: " does not make a line a repeated one in isRepeated, and
        // addPlaceholders does not list the name.
        m_out.push_back({SpanKind::FormOpen, opening});
        // Remembers how many emphasis marks are open at the "[", to be compared at each "|" and at
        // the "]".
        m_forms.push_back({at, label != "if", 1u << labelBit(label), m_open.size()});
        return close + 2;
    }

    // Gives each label a bit for OpenForm::labels. "[one <fact #>: A | several: B" sets bit 2 and
    // then bit 3, so the set is 4 and then 12, and a second "several" finds its bit taken. An
    // unknown label would share bit 0 with "if"; the callers pass labels that they have already
    // matched.
    static unsigned labelBit(std::string_view label)
    {
        static constexpr std::string_view kAll[] = {"if", "else", "one", "several", "none"};
        for (unsigned i = 0; i < std::size(kAll); ++i) {
            if (kAll[i] == label)
                return i;
        }
        return 0;
    }

    // " | label: " between two wordings of the innermost form.
    std::size_t formSeparator(std::size_t at)
    {
        if (m_forms.empty())
            fail(at, "a literal \"|\" is not allowed: \"|\" separates the wordings of a form such as "
                     "[one <fact #>: A fact | several: Facts]");
        OpenForm& form = m_forms.back();
        std::size_t name = at + 1;
        while (name < m_text.size() && m_text[name] == ' ')
            ++name;
        // The label is the exact text between the blanks after "|" and the next colon, so "several
        // :" with a blank before the colon does not fit. Without a colon the label is empty, which
        // fits neither sort of form, so `colon` is a valid index from there on.
        const std::size_t colon = m_text.find(':', name);
        const std::string label = colon == std::string::npos ? std::string() : m_text.substr(name, colon - name);
        const bool fits = form.count ? (label == "one" || label == "several" || label == "none") : label == "else";
        if (!fits)
            fail(at, form.count ? "in a count the wordings are \"| one: \", \"| several: \" and \"| none: \""
                                : "after \"[if <placeholder>: ...\" the other wording is \"| else: \"");
        if (form.labels & (1u << labelBit(label)))
            fail(at, "the wording \"" + label + ":\" is given twice in one form");
        if (m_open.size() != form.emphasis)
            fail(at, "\"**\" or \"_\" opened in a wording closes in the same wording");
        form.labels |= 1u << labelBit(label);
        // The token written next begins with a blank of its own, so the one typed before "|" is
        // dropped. Kept, it would stand twice in the template.
        if (!m_pending.empty() && m_pending.back() == ' ')
            m_pending.pop_back();
        flushText();
        m_out.push_back({SpanKind::FormNext, " | " + label + ": "});
        // The blank after the colon is already part of the token and is stepped over; without one,
        // the wording starts right after the colon.
        return colon + 1 < m_text.size() && m_text[colon + 1] == ' ' ? colon + 1 : colon;
    }

    void formEnd(std::size_t at)
    {
        // A wording that leaves a mark open, such as "[if <price>: **now]", has one open mark here
        // against none at its "[", and is refused. Otherwise the bold would start or not start
        // depending on the answers.
        if (m_open.size() != m_forms.back().emphasis)
            fail(at, "\"**\" or \"_\" opened in a wording closes in the same wording");
        m_forms.pop_back();
        flushText();
        m_out.push_back({SpanKind::FormClose, "]"});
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
        // An underscore opens when no word character stands before it and no blank after it, and
        // closes under the mirrored rule; which of the two is asked depends on whether italics are
        // open. In "snake_case" the "e" before it prevents opening. In "_snake_case_" the middle
        // one cannot close, as "c" follows, but the last one can. An underscore that does neither
        // stays text.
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
        // The same mark opens and closes, so the state decides. It closes when it is the innermost
        // open mark, and opens when it is not open at all. In "**a _b**" the second "**" finds
        // italics innermost and bold below it, which would give wrongly nested elements, so it is
        // an error.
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

    // A reference: the file name passed in must live as long as the parser, which holds for the
    // temporaries created below.
    const std::string& m_file;
    std::string m_text;
    // The source line of each character of m_text.
    std::vector<int> m_lineOf;
    std::string m_pending;
    Inline m_out;
    // The emphasis marks still open, innermost last, each with its position for error messages.
    std::vector<std::pair<SpanKind, std::size_t>> m_open;

    struct OpenForm
    {
        std::size_t at;       // its "["
        bool count;           // one, several, none; else if and else
        unsigned labels;      // the wordings given so far
        std::size_t emphasis; // m_open's size at its "["
    };
    // Open forms, innermost last: "|" and "]" refer to the last one.
    std::vector<OpenForm> m_forms;
};

// --- Blocks ---------------------------------------------------------------------------------
// The kind of block a line starts, and the length of its marker.
struct LineStart
{
    BlockKind kind;
    std::size_t markerLength;
};

// Length of a marker such as "1. ", or 0 when there is none: "12. Text" gives 4. The digits are
// not compared with the position in the list, so any number will do.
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
    // Throws and never returns; the declared result type only lets the branches below write
    // "return fail(...)".
    auto fail = [&](const std::string& message) -> LineStart { throw SourceError(file, line.number, message); };
    // The order of the tests matters from here on: the longer or more special start is tested
    // before the general one, and what no test claims is a paragraph. Starts that look like other
    // markup are refused, so that a slip does not end up as text in a letter.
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
    // "**" passes, as a paragraph may begin with bold words; the rule "***" has been taken out
    // just before.
    if (startsWith(t, "*") && !startsWith(t, "**"))
        return fail("unknown block syntax: a list item starts with \"- \", a rule is \"***\" alone");
    // Has to come before the button test, which refuses any other "[". A form around a whole block
    // counts as a paragraph here too; makeBlock strips such a form before it classifies the block.
    if (startsWith(t, "[") && !openingLabelAt(t, 1).empty())
        return {BlockKind::Paragraph, 0};
    if (startsWith(t, "[")) {
        // The marker "[button: " has 9 characters, so a size above 10 means that at least one
        // character stands between it and the "]".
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
    // A line that starts with "--" is text with a dash, not a list item.
    if (startsWith(t, "-") && !startsWith(t, "--")) {
        if (startsWith(t, "- ") && t.size() > 2)
            return {BlockKind::BulletList, 2};
        return fail("unknown block syntax: a list item starts with \"- \" followed by text");
    }
    if (const std::size_t n = numberedMarkerLength(t); n > 0)
        return {BlockKind::NumberedList, n};
    // Five characters are enough for the longer marker, "pps: ". Lines come without trailing
    // blanks, so a bare "ps:" does not match and is a paragraph.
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
    // parseLetter closes the run of lines before and after such a line, and makeBlock reads its
    // content from the front line.
    return kind == BlockKind::Heading1 || kind == BlockKind::Heading2 || kind == BlockKind::Heading3 ||
           kind == BlockKind::Rule || kind == BlockKind::Button;
}

bool isParagraphLike(BlockKind kind)
{
    // The kinds whose lines are joined into one text, against one part per line in quotes, boxes
    // and lists.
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
    // Works on a copy that keeps the line number and the hard break. With a marker length of 0 it
    // only takes off the indentation, as for continuation lines.
    SourceLine out = line;
    out.text = trimLeft(std::string_view(line.text).substr(markerLength));
    return out;
}

// --- Repeated lines --------------------------------------------------------------------------

bool isRepeated(const Inline& in)
{
    // Placeholder spans alone count. A "#" in the opening of a form picks a wording by the number
    // of items and does not repeat the line.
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
        // The break is an error only in a repeated line; elsewhere it is ordinary markup.
        if (span.kind == SpanKind::Break && isRepeated(in))
            throw SourceError(file, line, "a line written once per item cannot hold a line break (\" \\\")");
        if (span.kind == SpanKind::Placeholder)
            placeholders += span.text + " ";
    }
    // The placeholders go to templateLists without the prose around them, joined by blanks into a
    // single line, so that they are judged together as one line of a template.
    const auto lists =
        quillomat::templateLists(placeholders, quillomat::PlaceholderForm::Text, quillomat::CodePage::utf8());
    if (!lists.repeated.empty() && lists.repeated.front().conflictingRanges)
        throw SourceError(file, line,
                          "the list placeholders of one line share its range: write the range once (the others "
                          "take \"#\") or the same range on each");
}

void checkRepeatedLines(const std::string& file, Block& block)
{
    // partLines runs parallel to parts, so an error names the line of the item and not the start
    // of the block.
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
    // Quote and author are checked as one line. This finds ranges that disagree between the two,
    // and also a line break in the quote when only the author holds a "#", which the loop above
    // skips because that part is not repeated by itself.
    Inline whole = block.parts.front();
    if (block.attribution)
        whole.insert(whole.end(), block.attribution->begin(), block.attribution->end());
    checkRepeatedLine(file, block.line, whole);
    block.repeated = true;
}

// A form around a whole block, "[if <price>: ! **Today:** <price>]": its opening, and the
// block's lines without it; nothing when the block is no such block.
std::optional<std::pair<std::string, std::vector<SourceLine>>> blockForm(const std::vector<SourceLine>& lines)
{
    const std::string& first = lines.front().text;
    if (!startsWith(first, "[") || openingLabelAt(first, 1).empty())
        return std::nullopt;
    // The lines are joined so that brackets can be matched across them; the form may open on the
    // first line and close on the last.
    std::string whole;
    for (const SourceLine& line : lines)
        whole += line.text + "\n";
    whole.pop_back();
    int depth = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] == '[' && !openingLabelAt(whole, i + 1).empty()) {
            ++depth;
        } else if (whole[i] == '|' && depth == 1) {
            return std::nullopt; // two wordings: the form belongs inside the block
        } else if (whole[i] == ']' && depth > 0 && --depth == 0) {
            // The form ended before the block did, as in "[if <price>: Now] or later", so it is
            // inline wording and is left to InlineParser.
            if (i + 1 != whole.size())
                return std::nullopt;
            const std::size_t colon = first.find(">: ");
            if (colon == std::string::npos)
                return std::nullopt;
            std::vector<SourceLine> inner = lines;
            inner.front().text = trimLeft(std::string_view(first).substr(colon + 3));
            // The "]" is taken from `inner` and not from `lines`: in a block of one line, front
            // and back are the same string, and its opening has just been cut off. "[if <price>: !
            // Today]" becomes "! Today]" and then "! Today".
            inner.back().text = trimRight(std::string_view(inner.back().text).substr(0, inner.back().text.size() - 1));
            if (inner.front().text.empty() || inner.back().text.empty())
                return std::nullopt;
            return std::make_pair(first.substr(0, colon + 3), inner);
        }
    }
    return std::nullopt;
}

// A box line or list item that is one form with one wording, "[if <contact>: ...]": the
// form comes off the part and goes around its element, so that no empty element is left.
std::string takePartForm(Inline& part)
{
    // Returns the opening and strips the form from `part`, or returns an empty string and leaves
    // `part` as it was. The first and last spans are not proof enough: in "[if <a>: x] [if <b>:
    // y]" they belong to two forms, which the loop notices when the depth falls to 0 before the
    // end.
    if (part.size() < 2 || part.front().kind != SpanKind::FormOpen || part.back().kind != SpanKind::FormClose)
        return {};
    int depth = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const SpanKind kind = part[i].kind;
        if (kind == SpanKind::FormOpen)
            ++depth;
        else if (kind == SpanKind::FormNext && depth == 1)
            return {};
        else if (kind == SpanKind::FormClose && --depth == 0 && i + 1 != part.size())
            return {};
    }
    std::string opening = part.front().text;
    part.erase(part.begin());
    part.pop_back();
    return opening;
}

// Builds one block from its lines (one or more non-empty lines of the same kind).
Block makeBlock(const std::string& file, const std::vector<SourceLine>& lines)
{
    // Comes before classify, which would see "[if <" and call the block a paragraph. Once the form
    // is off, the inner lines start with their own marker, and the recursive call builds a box,
    // quote or list from them.
    if (auto form = blockForm(lines)) {
        // Parsed only for its checks, with a short wording to complete the form; the spans are
        // thrown away. Without this a bad placeholder in the opening would go unnoticed, as the
        // opening is no longer part of the inner lines.
        InlineParser(file, {SourceLine{lines.front().number, form->first + "x]", false}}).parse();
        Block block = makeBlock(file, form->second);
        if (!block.condition.empty())
            throw SourceError(file, block.line, "a block stands inside one form at most");
        block.condition = form->first;
        return block;
    }
    const LineStart first = classify(file, lines.front());
    if (first.kind == BlockKind::Continuation)
        throw SourceError(file, lines.front().number, "a block does not start with blanks");
    // The values follow the order of Block's members, so a member added to or moved in Block has
    // to be matched here.
    Block block{first.kind, lines.front().number, {}, std::nullopt, {}, false, {}, {}};

    if (standsAlone(first.kind)) {
        SourceLine content = withoutMarker(lines.front(), first.markerLength);
        // The marker has already been cut from the front, which leaves "Order now]"; this removes
        // the bracket.
        if (first.kind == BlockKind::Button)
            content.text = trimRight(content.text.substr(0, content.text.size() - 1));
        // A rule has no text, so its parts stay empty and code that handles blocks in general must
        // not take parts.front() from it.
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
            // Judged by how the line starts, so a sentence that wraps just before "2024. Then" is
            // refused as a numbered item inside a paragraph; wrapping it elsewhere helps.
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
        // With "! a \", "! b" and "! c" the second line joins the first, giving the parts {a, b}
        // and {c}. After a hard break the next line still needs the marker of its block, except in
        // a list, where it may be indented instead.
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
    // Only the last part can be the attribution, and only with quoted text before it: a quote that
    // consists of a single "-- " line keeps it as its text. The "-- " is cut here, as the renderer
    // writes its own dash.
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
    // One entry per part, empty where the part has no form of its own, so that both vectors share
    // their indexes. For the other kinds partConditions stays empty.
    if (first.kind == BlockKind::Box || first.kind == BlockKind::BulletList) {
        for (Inline& part : block.parts)
            block.partConditions.push_back(takePartForm(part));
    }
    return block;
}

// --- Links and the words around them --------------------------------------------------------

bool isLocation(const Span& span)
{
    // The name is compared in any case, so "<Location>" is the address as well.
    return span.kind == SpanKind::Placeholder && lowerAscii(span.text) == "<location>";
}

// "button" or "buttons" as a word of its own, in any case.
bool speaksOfAButton(std::string_view text)
{
    const std::string lower = lowerAscii(text);
    // "Buttons" and "button," are found; "buttonhole" and "unbutton" are not, as a letter adjoins
    // the word. After a miss the search goes on one character further.
    for (std::size_t at = lower.find("button"); at != std::string::npos; at = lower.find("button", at + 1)) {
        std::size_t end = at + 6;
        if (end < lower.size() && lower[end] == 's')
            ++end;
        const bool wordStart = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
        const bool wordEnd = end == lower.size() || !std::isalpha(static_cast<unsigned char>(lower[end]));
        if (wordStart && wordEnd)
            return true;
    }
    return false;
}

bool holdsAWebAddress(std::string_view text)
{
    const std::string lower = lowerAscii(text);
    return lower.find("http://") != std::string::npos || lower.find("https://") != std::string::npos ||
           lower.find("www.") != std::string::npos;
}

// The sales page's address is the one link of a letter. It goes into the call to action or
// stands alone in its paragraph, so that the text letter keeps it whole on a line of its
// own; and as a text letter has no button, no letter speaks of one.
void checkProse(const std::string& file, int line, const Inline& in)
{
    // Reads Text and Placeholder spans only; the tokens of forms pass unchecked.
    for (const Span& span : in) {
        if (isLocation(span))
            throw SourceError(file, line,
                              "<location> stands alone in a paragraph of its own (or write [button: text]), so "
                              "that the text letter keeps the address whole on its own line");
        if (span.kind != SpanKind::Text)
            continue;
        if (speaksOfAButton(span.text))
            throw SourceError(file, line,
                              "the text letter has no button: speak of the link (\"follow the link below\") "
                              "instead of \"button\"");
        if (holdsAWebAddress(span.text))
            throw SourceError(file, line, "a web address is written <location>, alone in its paragraph");
    }
}

void checkLinks(const std::string& file, Letter& letter, int subjectLine)
{
    checkProse(file, subjectLine, letter.subjectInline);
    for (Block& block : letter.blocks) {
        // The lone address is turned into a Link before checkProse could refuse it. This holds for
        // plain paragraphs: an address alone in a P.S., a list item or the text of a button is
        // still an error.
        if (block.kind == BlockKind::Paragraph && block.parts.front().size() == 1 &&
            isLocation(block.parts.front().front())) {
            block.kind = BlockKind::Link;
            continue;
        }
        for (std::size_t i = 0; i < block.parts.size(); ++i)
            checkProse(file, block.partLines[i], block.parts[i]);
        if (block.attribution)
            checkProse(file, block.line, *block.attribution);
    }
}

void addPlaceholders(Letter& letter, const Inline& in)
{
    // Keeps the order of first appearance and skips repeats. Names are compared exactly, so two
    // spellings that differ in case are two entries.
    for (const Span& span : in) {
        if (span.kind == SpanKind::Placeholder &&
            std::find(letter.placeholders.begin(), letter.placeholders.end(), span.text) == letter.placeholders.end())
            letter.placeholders.push_back(span.text);
    }
}

// An inbox shows about sixty characters of a subject, and the text letter's first line,
// "Subject: " and the subject, should stay within the 65 columns the program wraps at. The
// answers are not known here, so a subject holds at most one placeholder and leaves room for
// an answer of 34 characters beside its own words.
constexpr std::size_t kSubjectWords = 22;
// "Subject: " takes 9 of the 65 columns, which leaves 56; with 34 set aside for an answer, 22
// remain beside a placeholder.
constexpr std::size_t kSubjectWordsAlone = 56;

void checkSubject(const std::string& file, int line, const Inline& subject)
{
    // Counts the characters of the subject's own words, blanks included. "A gift for <name>" has
    // 11, within the 22 allowed beside a placeholder. Bytes equal characters here, since
    // parseLetter has already refused anything outside ASCII.
    std::size_t words = 0;
    int placeholders = 0;
    for (const Span& span : subject) {
        if (span.kind == SpanKind::Text)
            words += span.text.size();
        else if (span.kind == SpanKind::Placeholder)
            ++placeholders;
        else
            throw SourceError(file, line, "a subject is plain text: no \"**\", \"_\" or line break");
    }
    if (isRepeated(subject))
        throw SourceError(file, line, "the subject is not written once per item");
    if (placeholders > 1)
        throw SourceError(file, line, "a subject holds at most one placeholder: answers of any length must fit");
    const std::size_t limit = placeholders == 0 ? kSubjectWordsAlone : kSubjectWords;
    if (words > limit)
        throw SourceError(file, line,
                          "a subject is too long for an inbox: at most " + std::to_string(limit) +
                              " characters of its own" +
                              (placeholders == 0 ? std::string() : std::string(" beside its placeholder")) + ", here " +
                              std::to_string(words));
}

} // namespace

Letter parseLetter(const std::string& file, int number, std::string_view text)
{
    const std::vector<std::string> raw = splitLines(text);
    std::vector<SourceLine> lines;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        // Checked before anything is parsed, so that later steps can take one byte for one
        // character. The cast matters where char is signed, as bytes from 0x80 up would be
        // negative; the tab comes first to get a message of its own.
        for (char c : raw[i]) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '\t')
                throw SourceError(file, lineNumber, "a tab: indent with blanks");
            if (u >= 0x80 || u < 0x20 || u == 0x7f)
                throw SourceError(file, lineNumber,
                                  "a character outside printable ASCII: write straight quotes and \"--\" for a dash");
        }
        // Trailing blanks go first, so that blanks after the backslash do not hide the hard break.
        // The backslash needs a blank before it; otherwise it stays in the text.
        SourceLine line{lineNumber, trimRight(raw[i]), false};
        if (line.text.size() >= 2 && line.text.ends_with(" \\")) {
            line.text = trimRight(std::string_view(line.text).substr(0, line.text.size() - 2));
            line.hardBreak = true;
        }
        lines.push_back(line);
    }

    Letter letter;
    letter.number = number;
    // Each key points at the member it fills, and an empty member means "not given yet". Both the
    // test for missing fields and the test for repeated ones rest on that.
    std::map<std::string, std::string*> header{
        {"title", &letter.title}, {"subject", &letter.subject}, {"angle", &letter.angle}, {"length", &letter.length}};
    // Makes sure that the loop below meets a "---" and sets bodyStart.
    if (std::none_of(lines.begin(), lines.end(), [](const SourceLine& line) { return line.text == "---"; }))
        throw SourceError(file, 1, "missing header: title, subject, angle and length, then a line \"---\"");
    std::size_t bodyStart = 0;
    int subjectLine = 1;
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
        // Splits at the first ": ", so "title: Note: read this" gives the value "Note: read this".
        // Keys have to match exactly, in lower case.
        const std::size_t colon = line.text.find(": ");
        const auto field = colon == std::string::npos ? header.end() : header.find(line.text.substr(0, colon));
        if (field == header.end())
            throw SourceError(file, line.number,
                              "a header line is \"title: ...\", \"subject: ...\", \"angle: ...\" or \"length: ...\"");
        if (!field->second->empty())
            throw SourceError(file, line.number, "header field \"" + field->first + ":\" given twice");
        *field->second = trimLeft(std::string_view(line.text).substr(colon + 2));
        if (field->second->empty())
            throw SourceError(file, line.number, "header field \"" + field->first + ":\" is empty");
        if (field->first == "length" && letter.length != "short" && letter.length != "medium" &&
            letter.length != "long")
            throw SourceError(file, line.number, "length is short, medium or long");
        // The title only names the letter in the table of letters, but its placeholders are
        // checked all the same.
        if (field->first == "title" &&
            isRepeated(InlineParser(file, {SourceLine{line.number, letter.title, false}}).parse()))
            throw SourceError(file, line.number, "the title is not written once per item");
        if (field->first == "subject") {
            // Kept for checkLinks, which looks at the subject again once the blocks are read.
            subjectLine = line.number;
            letter.subjectInline = InlineParser(file, {SourceLine{line.number, letter.subject, false}}).parse();
            checkSubject(file, line.number, letter.subjectInline);
        }
    }

    std::vector<SourceLine> pending;
    // Turns the gathered lines into a block and empties the list; with nothing gathered it does
    // nothing, so several empty lines in a row are harmless.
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
            // The first flush ends the block above, the second closes this line as a block of its
            // own, so that text right below a heading starts a new block.
            flush();
            pending.push_back(lines[i]);
            flush();
            continue;
        }
        pending.push_back(lines[i]);
    }
    // The last block has no empty line after it when the source ends with its text.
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

    checkLinks(file, letter, subjectLine);
    // A reader who is convinced halfway through a long letter finds the way to the order there.
    const auto buttons = std::count_if(letter.blocks.begin(), letter.blocks.end(),
                                       [](const Block& b) { return b.kind == BlockKind::Button; });
    // Counts buttons alone: a paragraph with only <location> is a Link by now and does not count.
    if (letter.length == "long" && buttons < 2)
        throw SourceError(file, static_cast<int>(lines.size()),
                          "a long letter carries its call to action at least twice (\"[button: text]\")");
    // The subject comes first and the blocks follow in reading order, which sets the order of
    // Letter::placeholders.
    addPlaceholders(letter, letter.subjectInline);
    for (const Block& block : letter.blocks) {
        for (const Inline& part : block.parts)
            addPlaceholders(letter, part);
        if (block.attribution)
            addPlaceholders(letter, *block.attribution);
        // A button's parts hold only its label, while the rendered button links to the address, so
        // the placeholder is added by hand. A Link still has it in its parts.
        if (block.kind == BlockKind::Button)
            addPlaceholders(letter, {{SpanKind::Placeholder, "<location>"}});
    }
    return letter;
}

} // namespace renderletters
