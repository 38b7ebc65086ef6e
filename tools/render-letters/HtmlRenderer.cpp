#include "HtmlRenderer.h"

#include <array>
#include <string_view>

namespace renderletters {

namespace {

// Stands for "an opening quotation mark came before" in htmlText().
constexpr char kOpeningMark = '\x01';

std::string htmlPlaceholder(std::string_view textForm)
{
    return "&lt;" + std::string(textForm.substr(1, textForm.size() - 2)) + "&gt;";
}

// A form's token with its placeholder in the HTML form: "[if &lt;price&gt;: ".
std::string htmlFormToken(std::string_view textForm)
{
    std::string out;
    for (const char c : textForm)
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

// Whether a quotation mark after `previous` opens a quotation: at the start, after a blank,
// an opening bracket, a dash or another opening mark.
bool opensQuotation(char previous)
{
    return previous == '\0' || previous == ' ' || previous == '\n' || previous == '(' || previous == '[' ||
           previous == '-' || previous == kOpeningMark;
}

// Escapes text for HTML and sets it as print does: "--" becomes an en dash between blanks and
// an em dash elsewhere, straight quotes become curly ones and the apostrophe a right single
// quote, all as named entities so that the templates stay ASCII. `previous` is the character
// before, across spans.
std::string htmlText(std::string_view text, char& previous)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const bool spaced = previous == ' ' && i + 2 < text.size() && text[i + 2] == ' ';
            out += spaced ? "&ndash;" : "&mdash;";
            ++i;
        } else if (c == '"' || c == '\'') {
            const bool opens = opensQuotation(previous);
            out += c == '"' ? (opens ? "&ldquo;" : "&rdquo;") : (opens ? "&lsquo;" : "&rsquo;");
            if (opens) {
                previous = kOpeningMark;
                continue;
            }
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
        previous = c;
    }
    return out;
}

// A part's element inside the form that the part was written as, if any.
std::string withHtmlPartForm(const Block& block, std::size_t part, const std::string& element)
{
    if (part >= block.partConditions.size() || block.partConditions[part].empty())
        return element;
    return htmlFormToken(block.partConditions[part]) + element + "]";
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
        case SpanKind::FormOpen:
        case SpanKind::FormNext:
            out += htmlFormToken(span.text);
            previous = ' ';
            break;
        case SpanKind::FormClose:
            out += span.text;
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

// Font lists in single quotes: they go into style attributes written with double quotes.
// No system-ui: Outlook for Windows knows no such font and falls back to Times.
constexpr std::string_view kSerif =
    "Georgia, 'Iowan Old Style', 'Palatino Linotype', Palatino, 'Times New Roman', serif";
constexpr std::string_view kSans = "'Segoe UI', Roboto, 'Helvetica Neue', Arial, sans-serif";

const Accent& accentOf(const Letter& letter)
{
    return kAccents[static_cast<std::size_t>(letter.number - 1) % kAccents.size()];
}

// Every style a letter needs is written on its element: Gmail drops the style sheet for many
// accounts and Outlook for Windows honours little of it. The layout is a centred table of at
// most 600 px, which is the one width every email program keeps; sizes are in px, as some
// programs know no rem. The style sheet holds only what improves a narrow screen.
struct Look
{
    std::string colour;
    std::string tint;
    std::string bodyFont;
    std::string headlineAlign;

    explicit Look(const Letter& letter)
        : colour(accentOf(letter).colour), tint(accentOf(letter).tint),
          // Long letters read as a sales page (serif, centred headline); short ones as an email.
          bodyFont(letter.length == "short" ? kSans : kSerif),
          headlineAlign(letter.length == "long" ? "center" : "left")
    {
    }

    std::string h1() const
    {
        return "margin: 0 0 28px; font-family: " + std::string(kSans) +
               "; font-size: 32px; line-height: 1.2; "
               "font-weight: bold; color: " +
               colour + "; text-align: " + headlineAlign + ";";
    }
    std::string h2() const
    {
        return "margin: 36px 0 12px; font-family: " + std::string(kSans) +
               "; font-size: 23px; line-height: 1.3; font-weight: bold; color: " + colour + ";";
    }
    static std::string h3()
    {
        return "margin: 28px 0 8px; font-family: " + std::string(kSans) +
               "; font-size: 18px; line-height: 1.35; font-weight: bold;";
    }
};

constexpr std::string_view kParagraph = "margin: 0 0 18px;";
constexpr std::string_view kLayoutTable =
    "role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"";

std::string attribution(const Inline& name)
{
    return "<p style=\"margin: 0 0 8px; font-style: normal; font-size: 16px;\">&mdash; <cite style=\"font-family: " +
           std::string(kSans) + "; font-style: normal; font-weight: bold;\">" + htmlInline(name) + "</cite></p>";
}

// A quote and a box are a table cell each, as Outlook for Windows pads and borders only
// those. Their paragraphs all keep their bottom margin, as a line written once per item
// comes out as several, and the cell's bottom padding is smaller by as much.
std::string quoteOpen(const Look& look)
{
    return "<table " + std::string(kLayoutTable) +
           " style=\"margin: 28px 0;\"><tr><td style=\"padding: 16px 20px 8px; "
           "border-left: 4px solid " +
           look.colour + "; background-color: " + look.tint +
           "; font-style: italic;\"><blockquote style=\"margin: 0;\">";
}

constexpr std::string_view kQuoteClose = "</blockquote></td></tr></table>";

std::string boxOpen(const Look& look)
{
    return "<table " + std::string(kLayoutTable) +
           " style=\"margin: 32px 0;\"><tr><td style=\"padding: 20px 24px 2px; "
           "border: 2px dashed " +
           look.colour + "; background-color: " + look.tint + ";\">";
}

constexpr std::string_view kBoxClose = "</td></tr></table>";

// The call to action: a link on a coloured cell, so that it shows as a button where the
// link's own padding is ignored, and the whole of it can be clicked where it is not.
std::string button(const Look& look, const Inline& text)
{
    return "<table role=\"presentation\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
           "style=\"margin: 32px auto;\"><tr><td align=\"center\" bgcolor=\"" +
           look.colour + "\" style=\"border-radius: 6px; background-color: " + look.colour + ";\"><a href=\"" +
           htmlPlaceholder("<location>") +
           "\" style=\"display: inline-block; padding: 14px 28px; font-family: Arial, Helvetica, sans-serif; "
           "font-size: 18px; font-weight: bold; line-height: 1.35; color: #ffffff; text-decoration: none;\">" +
           htmlInline(text) + "</a></td></tr></table>";
}

// Only enhancements: without this sheet a letter looks the same on a wide screen.
std::string styleSheet()
{
    std::string css;
    auto rule = [&css](const std::string& text) {
        css += text;
        css += kCrLf;
    };
    rule("@media (max-width: 640px) {");
    rule("  .frame { padding: 0 !important; }");
    rule("  .letter { padding: 28px 20px !important; font-size: 17px !important; }");
    rule("  .letter h1 { font-size: 25px !important; }");
    rule("  .letter h2 { font-size: 21px !important; }");
    rule("}");
    return css;
}

} // namespace

std::string renderHtml(const Letter& letter)
{
    const Look look(letter);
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
    line("<title>" + htmlInline(letter.subjectInline, false) + "</title>");
    line("<style>");
    out += styleSheet();
    line("</style>");
    line("</head>");
    line("<body style=\"margin: 0; padding: 0; background-color: #f3f1ec;\">");
    line("<table " + std::string(kLayoutTable) + " style=\"background-color: #f3f1ec;\">");
    line("<tr>");
    line("<td class=\"frame\" align=\"center\" style=\"padding: 40px 16px;\">");
    line("<table role=\"presentation\" width=\"600\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
         "style=\"width: 100%; max-width: 600px; background-color: #ffffff; border-top: 6px solid " +
         look.colour + ";\">");
    line("<tr>");
    line("<td class=\"letter\" style=\"padding: 44px 48px 26px; font-family: " + look.bodyFont +
         "; font-size: 18px; line-height: 1.65; color: #26231f; text-align: left;\">");
    const std::string paragraph = "<p style=\"" + std::string(kParagraph) + "\">";
    for (const Block& block : letter.blocks) {
        const std::size_t blockStart = out.size();
        switch (block.kind) {
        case BlockKind::Heading1:
            line("<h1 style=\"" + look.h1() + "\">" + htmlInline(block.parts.front()) + "</h1>");
            break;
        case BlockKind::Heading2:
            line("<h2 style=\"" + look.h2() + "\">" + htmlInline(block.parts.front()) + "</h2>");
            break;
        case BlockKind::Heading3:
            line("<h3 style=\"" + Look::h3() + "\">" + htmlInline(block.parts.front()) + "</h3>");
            break;
        case BlockKind::Paragraph:
            line(paragraph + htmlInline(block.parts.front()) + "</p>");
            break;
        case BlockKind::Quote: {
            const std::string quoteParagraph = "<p style=\"margin: 0 0 8px;\">";
            if (block.repeated) {
                // One line, as the program writes it once per item.
                line(quoteOpen(look) + quoteParagraph + htmlInline(block.parts.front()) + "</p>" +
                     (block.attribution ? attribution(*block.attribution) : std::string()) + std::string(kQuoteClose));
                break;
            }
            line(quoteOpen(look));
            for (const Inline& part : block.parts)
                line(quoteParagraph + htmlInline(part) + "</p>");
            if (block.attribution)
                line(attribution(*block.attribution));
            line(std::string(kQuoteClose));
            break;
        }
        case BlockKind::BulletList:
        case BlockKind::NumberedList: {
            const std::string tag = block.kind == BlockKind::BulletList ? "ul" : "ol";
            line("<" + tag + " style=\"margin: 0 0 18px; padding: 0 0 0 28px;\">");
            for (std::size_t i = 0; i < block.parts.size(); ++i)
                line(withHtmlPartForm(block, i,
                                      "<li style=\"margin: 0 0 8px;\">" + htmlInline(block.parts[i]) + "</li>"));
            line("</" + tag + ">");
            break;
        }
        case BlockKind::Box:
            line(boxOpen(look));
            for (std::size_t i = 0; i < block.parts.size(); ++i)
                line(withHtmlPartForm(block, i, paragraph + htmlInline(block.parts[i]) + "</p>"));
            line(std::string(kBoxClose));
            break;
        case BlockKind::Button:
            line(button(look, block.parts.front()));
            break;
        case BlockKind::Link:
            line("<p style=\"" + std::string(kParagraph) + " word-break: break-all;\"><a href=\"" +
                 htmlPlaceholder("<location>") + "\" style=\"color: " + look.colour + ";\">" +
                 htmlPlaceholder("<location>") + "</a></p>");
            break;
        case BlockKind::Rule:
            line("<hr style=\"width: 40%; margin: 36px auto; border: 0; border-top: 1px solid #d8d4cc;\">");
            break;
        case BlockKind::PostScript:
        case BlockKind::PostPostScript:
            line("<p style=\"margin: 28px 0 18px;\"><strong style=\"color: " + look.colour + ";\">" +
                 (block.kind == BlockKind::PostScript ? "P.S." : "P.P.S.") + "</strong> " +
                 htmlInline(block.parts.front()) + "</p>");
            break;
        case BlockKind::Continuation:
            break;
        }
        // A block written only for some answers: the form takes in all of its lines, so that
        // no empty element is left when it writes nothing.
        if (!block.condition.empty() && out.size() > blockStart) {
            out.insert(out.size() - kCrLf.size(), "]");
            out.insert(blockStart, htmlFormToken(block.condition));
        }
    }
    line("</td>");
    line("</tr>");
    line("</table>");
    line("</td>");
    line("</tr>");
    line("</table>");
    line("</body>");
    line("</html>");
    return out;
}

} // namespace renderletters
