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

const Accent& accentOf(const Letter& letter)
{
    return kAccents[static_cast<std::size_t>(letter.number - 1) % kAccents.size()];
}

// The call to action's look sits on the link itself: email programs that drop the style
// sheet still show a button, white on the letter's accent.
std::string buttonStyle(const Letter& letter)
{
    return "display: inline-block; max-width: 100%; padding: 14px 28px; border-radius: 6px; background-color: " +
           std::string(accentOf(letter).colour) +
           "; color: #ffffff; font-family: Arial, Helvetica, sans-serif; font-size: 18px; font-weight: bold; "
           "line-height: 1.35; text-decoration: none;";
}

std::string styleSheet(const Letter& letter)
{
    const Accent& accent = accentOf(letter);
    // Long letters read as a sales page (serif, centred headline); short ones as an email.
    const bool isShort = letter.length == "short";
    const std::string bodyFont(isShort ? kSans : kSerif);
    const std::string headlineAlign = letter.length == "long" ? "center" : "left";
    const std::string column = isShort ? "38rem" : "44rem";
    // Literal colours throughout: email programs that know no CSS variables still show them.
    const std::string colour(accent.colour);
    const std::string tint(accent.tint);

    std::string css;
    auto rule = [&css](const std::string& text) {
        css += text;
        css += kCrLf;
    };
    rule("*, *::before, *::after { box-sizing: border-box; }");
    rule("html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }");
    rule("body { margin: 0; padding: 2.5rem 1rem; background: #f3f1ec; color: #26231f; font-family: " + bodyFont +
         "; font-size: 1.125rem; line-height: 1.65; }");
    rule(".letter { max-width: " + column +
         "; margin: 0 auto; padding: 3rem 3.25rem; background: #fff; border-top: 0.4rem solid " + colour +
         "; "
         "border-radius: 0.25rem; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.08), 0 0.5rem 1.5rem rgba(0, 0, 0, 0.06); }");
    rule("h1, h2, h3, cite, .cta a { font-family: " + std::string(kSans) + "; }");
    rule("h1 { margin: 0 0 1.75rem; color: " + colour +
         "; font-size: 2rem; line-height: 1.2; text-align: " + headlineAlign + "; }");
    rule("h2 { margin: 2.25rem 0 0.75rem; color: " + colour + "; font-size: 1.45rem; line-height: 1.3; }");
    rule("h3 { margin: 1.75rem 0 0.5rem; font-size: 1.15rem; line-height: 1.35; }");
    rule("p, ul, ol { margin: 0 0 1.1rem; }");
    rule("ul, ol { padding-left: 1.5rem; }");
    rule("li { margin: 0 0 0.5rem; padding-left: 0.25rem; }");
    rule("li::marker { color: " + colour + "; font-weight: 700; }");
    rule("a { color: " + colour + "; }");
    rule("blockquote { margin: 1.75rem 0; padding: 1rem 1.25rem; border-left: 0.25rem solid " + colour +
         "; "
         "background: " +
         tint + "; font-style: italic; }");
    rule("blockquote p { margin: 0 0 0.5rem; }");
    rule("blockquote p:last-child { margin-bottom: 0; }");
    rule("blockquote .by { font-style: normal; font-size: 0.95rem; }");
    rule("cite { font-style: normal; font-weight: 600; }");
    rule(".box { margin: 2rem 0; padding: 1.25rem 1.5rem; border: 2px dashed " + colour +
         "; border-radius: 0.5rem; "
         "background: " +
         tint + "; }");
    rule(".box p:last-child { margin-bottom: 0; }");
    rule(".link { overflow-wrap: anywhere; }");
    rule(".cta a:hover, .cta a:focus { text-decoration: underline; }");
    rule("hr { width: 40%; margin: 2.25rem auto; border: 0; border-top: 1px solid #d8d4cc; }");
    rule(".ps { margin-top: 1.75rem; }");
    rule(".ps strong { color: " + colour + "; }");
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
    rule("  .cta a { padding: 0 !important; background: none !important; color: #000 !important; "
         "text-decoration: underline !important; }");
    rule("  .cta a::after { content: \" (\" attr(href) \")\"; font-weight: 400; }");
    rule("}");
    return css;
}

} // namespace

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
            line("<p class=\"cta\" style=\"margin: 32px 0; text-align: center;\"><a href=\"" +
                 htmlPlaceholder("<location>") + "\" style=\"" + buttonStyle(letter) + "\">" +
                 htmlInline(block.parts.front()) + "</a></p>");
            break;
        case BlockKind::Link:
            line("<p class=\"link\"><a href=\"" + htmlPlaceholder("<location>") + "\">" +
                 htmlPlaceholder("<location>") + "</a></p>");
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

} // namespace renderletters
