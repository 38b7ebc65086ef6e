#include "TemplateSentences.h"

#include "generation/PlaceholderScan.h"
#include "generation/TextLines.h"
#include "generation/Wording.h"
#include "model/Ascii.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quillomat {

namespace {

// ---- HTML to the words a reader sees ------------------------------------------------------

constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
    {"&lt;", "<"},    {"&gt;", ">"},     {"&amp;", "&"},    {"&quot;", "\""},    {"&#39;", "'"},
    {"&apos;", "'"},  {"&nbsp;", " "},   {"&ldquo;", "\""}, {"&rdquo;", "\""},   {"&lsquo;", "'"},
    {"&rsquo;", "'"}, {"&mdash;", "--"}, {"&ndash;", "--"}, {"&hellip;", "..."},
};

// Tags that end a run of text where a reader sees a new block, written as a blank.
constexpr std::string_view kBlockTags[] = {"p",   "h1",    "h2",         "h3", "h4", "h5", "h6", "ul",   "ol",
                                           "div", "table", "blockquote", "tr", "td", "th", "hr", "body", "html"};

// The tag's name at `at` (just after "<" or "</"), lower-cased.
std::string tagName(std::string_view text, std::size_t at)
{
    std::string name;
    while (at < text.size() && (isAsciiLetter(text[at]) || isAsciiDigit(text[at])))
        name += asciiLower(text[at++]);
    return name;
}

// Past the element that opens at `at` and everything up to its closing tag ("</head>").
std::size_t pastElement(std::string_view text, std::size_t at, std::string_view name)
{
    const std::string closing = "</" + std::string(name);
    for (std::size_t i = text.find('<', at); i != npos; i = text.find('<', i + 1)) {
        if (asciiStartsWithIgnoreCase(text, i, closing)) {
            const std::size_t end = text.find('>', i);
            return end == npos ? text.size() : end + 1;
        }
    }
    return text.size();
}

std::string withoutTags(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '<' && (isAsciiLetter(next) || next == '/' || next == '!')) {
            const bool closing = text[i + 1] == '/';
            const std::string name = tagName(text, i + (closing ? 2 : 1));
            if (!closing && (name == "head" || name == "style" || name == "script" || name == "title")) {
                i = pastElement(text, i, name) - 1;
                continue;
            }
            const std::size_t end = text.find('>', i);
            if (end == npos)
                break;
            i = end;
            if (name == "br")
                out += '\n';
            else if (name == "li" && !closing)
                out += "\n* ";
            else if (std::find(std::begin(kBlockTags), std::end(kBlockTags), name) != std::end(kBlockTags))
                out += ' ';
            continue;
        }
        if (c == '&') {
            const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities), [&](const auto& e) {
                return asciiStartsWithIgnoreCase(text, i, e.first);
            });
            if (entity != std::end(kEntities)) {
                out += entity->second;
                i += entity->first.size() - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// ---- Forms ------------------------------------------------------------------------------

struct Region;

// A run of text, or a whole form with its alternatives.
struct Node
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool form = false;
    std::vector<Region> alternatives;
};

struct Region
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<Node> nodes;
};

constexpr std::string_view kOpeningLabels[] = {"if", "one", "several", "none"};
constexpr std::string_view kCountLabels[] = {"one", "several", "none"};

// The forms of a plain template text (Wording.h), found by the rules the wording follows:
// an opening that names no placeholder is text, so is a "|" that names no fitting label, and
// a form without its "]" is no form.
class FormParser
{
public:
    FormParser(std::string_view text, const CodePage& codePage) : m_text(text), m_page(codePage) {}

    Region parse()
    {
        Region region;
        region.end = m_text.size();
        std::size_t at = 0;
        std::size_t length = 0;
        nodes(at, std::nullopt, region.nodes, 0, length);
        return region;
    }

private:
    enum class Stop
    {
        End,
        Close,
        Separator,
    };

    struct Opening
    {
        std::size_t length = 0; // from "[" to ":" included
        bool count = false;
    };

    std::optional<Opening> openingAt(std::size_t at) const
    {
        for (const std::string_view label : kOpeningLabels) {
            const std::size_t name = at + 1 + label.size() + 1;
            if (!asciiStartsWithIgnoreCase(m_text, at + 1, label) || name >= m_text.size() || m_text[name - 1] != ' ' ||
                m_text[name] != '<')
                continue;
            const std::size_t close = m_text.find_first_of(">\n", name);
            if (close == npos || m_text[close] != '>' || close + 1 >= m_text.size() || m_text[close + 1] != ':')
                return std::nullopt;
            const std::string_view placeholder = m_text.substr(name, close + 1 - name);
            const auto found = scanPlaceholders(placeholder, PlaceholderForm::Text, m_page);
            if (found.size() != 1 || !found.front().step || found.front().length != placeholder.size())
                return std::nullopt;
            const bool count = label != "if";
            if (count && !found.front().itemLine)
                return std::nullopt;
            return Opening{close + 2 - at, count};
        }
        return std::nullopt;
    }

    // "|", blanks, a label that fits the form, ":": its length, or 0.
    std::size_t separatorAt(std::size_t at, bool count) const
    {
        std::size_t name = at + 1;
        while (name < m_text.size() && m_text[name] == ' ')
            ++name;
        const auto fits = [&](std::string_view label) {
            return asciiStartsWithIgnoreCase(m_text, name, label) && name + label.size() < m_text.size() &&
                   m_text[name + label.size()] == ':';
        };
        if (count) {
            for (const std::string_view label : kCountLabels) {
                if (fits(label))
                    return name + label.size() + 1 - at;
            }
            return 0;
        }
        return fits("else") ? name + 4 + 1 - at : 0;
    }

    std::size_t afterBlank(std::size_t at) const { return at < m_text.size() && m_text[at] == ' ' ? at + 1 : at; }

    // The nodes from `at` up to the end of the text or, inside a form, up to its "]" or its
    // next alternative; `at` is left on the "]" or "|".
    Stop nodes(std::size_t& at, std::optional<bool> count, std::vector<Node>& out, std::size_t depth,
               std::size_t& separator)
    {
        std::size_t textFrom = at;
        const auto flush = [&](std::size_t to) {
            if (to > textFrom)
                out.push_back({textFrom, to, false, {}});
        };
        while (at < m_text.size()) {
            const char c = m_text[at];
            if (c == '[' && depth < kMaxFormDepth) {
                if (const std::optional<Opening> opening = openingAt(at)) {
                    if (std::optional<Node> node = form(at, *opening, depth + 1)) {
                        flush(at);
                        at = node->end;
                        out.push_back(std::move(*node));
                        textFrom = at;
                        continue;
                    }
                }
            } else if (count && c == ']') {
                flush(at);
                return Stop::Close;
            } else if (count && c == '|') {
                separator = separatorAt(at, *count);
                if (separator > 0) {
                    // One blank before the "|" belongs to the form.
                    flush(at > textFrom && m_text[at - 1] == ' ' ? at - 1 : at);
                    return Stop::Separator;
                }
            }
            ++at;
        }
        flush(at);
        return Stop::End;
    }

    std::optional<Node> form(std::size_t start, const Opening& opening, std::size_t depth)
    {
        Node node;
        node.begin = start;
        node.form = true;
        std::size_t at = afterBlank(start + opening.length);
        while (true) {
            Region alternative;
            alternative.begin = at;
            std::size_t separator = 0;
            const Stop stop = nodes(at, opening.count, alternative.nodes, depth, separator);
            if (stop == Stop::End)
                return std::nullopt;
            alternative.end = alternative.nodes.empty() ? alternative.begin : alternative.nodes.back().end;
            node.alternatives.push_back(std::move(alternative));
            if (stop == Stop::Close) {
                node.end = at + 1;
                return node;
            }
            at = afterBlank(at + separator);
        }
    }

    std::string_view m_text;
    const CodePage& m_page;
};

// ---- Sentences ----------------------------------------------------------------------------

bool endsSentence(char c)
{
    return c == '.' || c == '!' || c == '?';
}

// Where the sentence that ends at `at` (a ".", "!" or "?") is followed by a blank and more
// text: the blank's offset; npos when it ends nothing.
std::size_t sentenceBreak(std::string_view text, std::size_t at)
{
    std::size_t next = at + 1;
    while (next < text.size() && (text[next] == '"' || text[next] == '\'' || text[next] == ')'))
        ++next;
    return next + 1 < text.size() && text[next] == ' ' ? next : npos;
}

bool holdsListLine(std::string_view text, const CodePage& codePage)
{
    for (const ScannedPlaceholder& found : scanPlaceholders(text, PlaceholderForm::Text, codePage)) {
        if (found.step && found.itemLine && !namedByOpening(text, found.offset))
            return true;
    }
    return false;
}

// Whether a line holds nothing but placeholders (and punctuation): a link or a name on a line
// of its own, which reads as the end of the line before it.
bool onlyPlaceholders(std::string_view line, const CodePage& codePage)
{
    std::size_t at = 0;
    for (const ScannedPlaceholder& found : scanPlaceholders(line, PlaceholderForm::Text, codePage)) {
        for (; at < found.offset; ++at) {
            if (isAsciiLetter(line[at]) || (line[at] >= '0' && line[at] <= '9'))
                return false;
        }
        at = found.offset + found.length;
    }
    for (; at < line.size(); ++at) {
        if (isAsciiLetter(line[at]) || (line[at] >= '0' && line[at] <= '9'))
            return false;
    }
    return true;
}

// Splits a template's regions into sentences: a form that stays within one sentence is part
// of it and worded when the sentence is filled; a form whose alternatives take whole lines,
// whole sentences or list lines gives its alternatives' sentences instead.
class SentenceCollector
{
public:
    SentenceCollector(std::string_view text, const CodePage& codePage) : m_text(text), m_page(codePage) {}

    std::vector<TemplateSentence> collect(const Region& region)
    {
        std::vector<TemplateSentence> units;
        collectRegion(region, units);
        return units;
    }

private:
    struct Line
    {
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> forms; // [begin, end) in text
    };

    bool isBlock(const Node& form) const
    {
        for (const Region& alternative : form.alternatives) {
            const std::string_view body = m_text.substr(alternative.begin, alternative.end - alternative.begin);
            if (body.find('\n') != npos || holdsListLine(body, m_page))
                return true;
            for (std::size_t i = 0; i < body.size(); ++i) {
                if (endsSentence(body[i]) && sentenceBreak(body, i) != npos)
                    return true;
            }
        }
        return false;
    }

    // "[if <contact>: ...]": its words stand in a letter only with an answer, but they are
    // what the line shows for that answer.
    bool presence(const Node& form) const { return asciiStartsWithIgnoreCase(m_text, form.begin + 1, "if "); }

    // Whether a form is the whole of its line, with nothing but blanks before or after it.
    bool aloneOnLine(const Line& line, const Region& region, std::size_t n) const
    {
        if (line.text.find_first_not_of(' ') != npos)
            return false;
        if (n + 1 == region.nodes.size())
            return true;
        const Node& next = region.nodes[n + 1];
        if (next.form)
            return false;
        const std::size_t after = m_text.find_first_not_of(' ', next.begin);
        return after >= next.end || m_text[after] == '\n';
    }

    void collectRegion(const Region& region, std::vector<TemplateSentence>& units)
    {
        Line line;
        std::optional<std::size_t> lineBefore; // the last unit of the line just before
        for (std::size_t n = 0; n < region.nodes.size(); ++n) {
            const Node& node = region.nodes[n];
            if (node.form) {
                if (isBlock(node) || (presence(node) && aloneOnLine(line, region, n))) {
                    endLine(line, units, lineBefore);
                    lineBefore.reset();
                    for (const Region& alternative : node.alternatives)
                        collectRegion(alternative, units);
                    continue;
                }
                line.forms.emplace_back(line.text.size(), line.text.size() + (node.end - node.begin));
                line.text.append(m_text.substr(node.begin, node.end - node.begin));
                continue;
            }
            for (std::size_t i = node.begin; i < node.end; ++i) {
                if (m_text[i] == '\n')
                    endLine(line, units, lineBefore);
                else
                    line.text += m_text[i];
            }
        }
        endLine(line, units, lineBefore);
    }

    void endLine(Line& line, std::vector<TemplateSentence>& units, std::optional<std::size_t>& lineBefore)
    {
        const Line whole = std::move(line);
        line = {};
        const std::string_view text = whole.text;
        const std::size_t first = text.find_first_not_of(' ');
        if (first == npos) {
            lineBefore.reset();
            return;
        }
        const bool hasForm = !whole.forms.empty();
        if (holdsListLine(text, m_page)) {
            units.push_back({std::string(trimmed(text, " ")), true, hasForm});
            lineBefore.reset();
            return;
        }
        // "Get in touch:" and the contact on the next line, "Talk soon," and the name, a call
        // to order and its link: a placeholder alone on its line ends the sentence before it.
        if (lineBefore && !endsSentence(units[*lineBefore].text.back()) && text[first] == '<' &&
            onlyPlaceholders(text, m_page)) {
            TemplateSentence& before = units[*lineBefore];
            before.text += ' ';
            before.text += trimmed(text, " ");
            before.hasForm = before.hasForm || hasForm;
            return;
        }
        std::size_t from = first;
        std::size_t form = 0;
        const auto add = [&](std::size_t to) {
            const std::string_view sentence = trimmed(text.substr(from, to - from), " ");
            if (sentence.empty())
                return;
            bool withForm = false;
            for (const auto& [begin, end] : whole.forms)
                withForm = withForm || (begin < to && end > from);
            units.push_back({std::string(sentence), false, withForm});
            lineBefore = units.size() - 1;
        };
        for (std::size_t i = first; i < text.size(); ++i) {
            if (form < whole.forms.size() && i == whole.forms[form].first) {
                i = whole.forms[form++].second - 1;
                continue;
            }
            if (!endsSentence(text[i]))
                continue;
            const std::size_t blank = sentenceBreak(text, i);
            if (blank == npos)
                continue;
            add(blank);
            from = blank + 1;
            i = blank;
        }
        add(text.size());
    }

    std::string_view m_text;
    const CodePage& m_page;
};

} // namespace

bool namedByOpening(std::string_view text, std::size_t offset)
{
    for (const std::string_view label : kOpeningLabels) {
        const std::size_t length = label.size() + 2;
        if (offset >= length && text[offset - length] == '[' && text[offset - 1] == ' ' &&
            asciiStartsWithIgnoreCase(text, offset - length + 1, label))
            return true;
    }
    return false;
}

std::string plainTemplateText(std::string_view bytes, TemplateKind kind)
{
    std::string lines;
    forEachLine(bytes, [&](std::string_view line) {
        lines.append(line);
        lines += '\n';
    });
    const std::string words = kind == TemplateKind::Html ? withoutTags(lines) : lines;
    // Blanks and tabs run together; lines lose their blanks at either end.
    std::string out;
    out.reserve(words.size());
    bool blank = false;
    for (const char c : words) {
        if (c == ' ' || c == '\t' || c == '\r') {
            blank = true;
            continue;
        }
        if (c != '\n' && blank && !out.empty() && out.back() != '\n')
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::vector<TemplateSentence> templateSentences(std::string_view plain, const CodePage& codePage)
{
    const Region region = FormParser(plain, codePage).parse();
    return SentenceCollector(plain, codePage).collect(region);
}

} // namespace quillomat
