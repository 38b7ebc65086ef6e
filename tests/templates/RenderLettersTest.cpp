// render-letters: the letter sources become the HTML and text templates, source errors are
// reported with file and line, and --check finds templates that differ from their sources.

#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quillomat;

namespace {

// The renderer is run as a separate program, so these tests see only its exit code, its two output
// streams and the files it leaves. QUILLOMAT_BIN_DIR has to be a string literal, because it is
// joined to the file name at compile time.
const std::string kRenderer = QUILLOMAT_BIN_DIR "/render-letters";

// The expected templates below are raw literals with LF line ends, while the renderer writes CR
// LF. Each LF gets a CR, even one that already has it, so the input must use LF alone.
std::string crLf(std::string_view lfText)
{
    std::string out;
    for (char c : lfText) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// Returns what stands between the first `from` and the first `to` found after it. The search for
// `to` begins at the start of `from`, so `to` must not occur inside `from`. When either is missing
// the answer is "(not found)", which then shows up in the failed comparison.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t start = text.find(from);
    const std::size_t end = text.find(to, start);
    if (start == std::string::npos || end == std::string::npos)
        return "(not found)";
    return text.substr(start + from.size(), end - start - from.size());
}

// The HTML without its style attributes: what is left is the letter's structure.
std::string withoutStyles(std::string html)
{
    // The searched text is 8 characters long, so the value starts at at + 8 and ends at the next
    // double quote. In <p style="x"> the match is at 2 and the closing quote at 11, so 10
    // characters go and <p> is left. The search goes on at the same position, because the rest of
    // the text has moved there.
    for (std::size_t at = html.find(" style=\""); at != std::string::npos; at = html.find(" style=\"", at))
        html.erase(at, html.find('"', at + 8) + 1 - at);
    return html;
}

// The letter itself: what stands in the cell of the 600 px table, without the styles.
std::string letterBody(const std::string& html)
{
    // The styles have to go first: in the file the cell's tag carries one, so the plain start text
    // would not be found. The end text has line breaks between its tags; the tables inside the
    // letter close as </td></tr></table> without them and do not end the match too early.
    return between(withoutStyles(html), "<td class=\"letter\">\r\n", "</td>\r\n</tr>\r\n</table>");
}

// Gives each test its own source and output folder. A test writes sources with source(), runs the
// renderer with render() and reads the result byte for byte with output(); letterNN.txt becomes
// TemplateN.html and TemplateN.txt, with README.md beside them.
class RenderLetters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir / "src");
        fs::create_directory(m_dir / "out");
    }

    void source(const std::string& name, const std::string& text) { test::writeBytes(m_dir / "src" / name, text); }
    std::string output(const std::string& name) { return test::readBytes(m_dir / "out" / name); }

    // Without check the templates are written; with it they are only compared with the sources.
    // Exit code 0 means success or agreement, 1 a difference, and 2 a source error or a wrong
    // command line. The streams are returned too, so that a test can print them when it fails.
    test::CommandResult render(bool check = false)
    {
        std::vector<std::string> argv{kRenderer};
        if (check)
            argv.push_back("--check");
        argv.push_back((m_dir / "src").string());
        argv.push_back((m_dir / "out").string());
        return test::runCommand(argv);
    }

    test::TempDir m_dir;
};

// Holds each block the letters can have, with its special cases: a paragraph and a list item that
// run over two lines, a numbered list that jumps from 1 to 3, a box with two paragraphs, a rule
// right below a paragraph, and line breaks made with a backslash. Title and subject differ, so a
// test can tell which one was used. The length "long" requires at least two buttons; taking one
// away turns the letter into a source error.
const std::string kFullLetter = R"(title: Meet <product> -- the "easy" way
subject: Meet <product> -- "easy"
angle: story letter
length: long
---

# Why <practitioners> Struggle

Dear friend,
this goes on.

I'll show you **exactly** how, and _why_ -- it works & lasts for <practitioner>s.

## What you get

- <discovery 1>
- <discovery 2>
  and more

1. <correction 1>
3. <correction 2>

> <testimonial quote 1>
> -- <testimonial name 1>

! **Guarantee:** <guarantee>.
! Line one \
! line two

[button: Get <product>]

<location>
***

To your success, \
<webpage>

ps: <bonus 3> is free.

pps: Last word.

[button: Order <product>]
)";

TEST_F(RenderLetters, TextTemplateHasOneLinePerParagraphAndCrLf)
{
    source("letter01.txt", kFullLetter);
    const test::CommandResult result = render();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Source lines of one paragraph are joined by a blank unless a backslash ends the line. In the
    // box a line without a backslash ends its paragraph, so "Guarantee" and "Line one" are
    // separate here. The list item written as "3." is renumbered to 2, the marks for bold and
    // italic are dropped, and "ps:" becomes "P.S.". A button turns into its text with <location>
    // on the next line, since plain text has no links.
    EXPECT_EQ(output("Template1.txt"), crLf(R"(Subject: Meet <product> -- "easy"

Why <practitioners> Struggle

Dear friend, this goes on.

I'll show you exactly how, and why -- it works & lasts for <practitioner>s.

What you get

* <discovery 1>
* <discovery 2> and more

1. <correction 1>
2. <correction 2>

<testimonial quote 1>
-- <testimonial name 1>

Guarantee: <guarantee>.

Line one
line two

Get <product>
<location>

<location>

* * *

To your success,
<webpage>

P.S. <bonus 3> is free.

P.P.S. Last word.

Order <product>
<location>
)"));
}

TEST_F(RenderLetters, HtmlTemplateCarriesTheSameLetterWithPlaceholdersInHtmlForm)
{
    source("letter01.txt", kFullLetter);
    ASSERT_EQ(render().exitCode, 0);
    const std::string html = output("Template1.html");
    // The angle brackets of a placeholder are escaped here, so each one appears as &lt;name&gt;,
    // also inside an href. The blank-framed "--" becomes an en dash, but the one that opens a
    // quote's attribution becomes an em dash followed by <cite>. A <location> alone in its
    // paragraph becomes a link to itself, while <webpage> stays plain text. The numbered items
    // need no numbers, because <ol> counts them.
    EXPECT_EQ(letterBody(html), crLf(R"(<h1>Why &lt;practitioners&gt; Struggle</h1>
<p>Dear friend, this goes on.</p>
<p>I&rsquo;ll show you <strong>exactly</strong> how, and <em>why</em> &ndash; it works &amp; lasts for &lt;practitioner&gt;s.</p>
<h2>What you get</h2>
<ul>
<li>&lt;discovery 1&gt;</li>
<li>&lt;discovery 2&gt; and more</li>
</ul>
<ol>
<li>&lt;correction 1&gt;</li>
<li>&lt;correction 2&gt;</li>
</ol>
<table role="presentation" width="100%" cellpadding="0" cellspacing="0" border="0"><tr><td><blockquote>
<p>&lt;testimonial quote 1&gt;</p>
<p>&mdash; <cite>&lt;testimonial name 1&gt;</cite></p>
</blockquote></td></tr></table>
<table role="presentation" width="100%" cellpadding="0" cellspacing="0" border="0"><tr><td>
<p><strong>Guarantee:</strong> &lt;guarantee&gt;.</p>
<p>Line one<br>
line two</p>
</td></tr></table>
<table role="presentation" align="center" cellpadding="0" cellspacing="0" border="0"><tr><td align="center" bgcolor="#1f6f78"><a href="&lt;location&gt;">Get &lt;product&gt;</a></td></tr></table>
<p><a href="&lt;location&gt;">&lt;location&gt;</a></p>
<hr>
<p>To your success,<br>
&lt;webpage&gt;</p>
<p><strong>P.S.</strong> &lt;bonus 3&gt; is free.</p>
<p><strong>P.P.S.</strong> Last word.</p>
<table role="presentation" align="center" cellpadding="0" cellspacing="0" border="0"><tr><td align="center" bgcolor="#1f6f78"><a href="&lt;location&gt;">Order &lt;product&gt;</a></td></tr></table>
)"));
    // The page title is made from the subject line: the title field of kFullLetter also has the
    // words "the" and "way", which are absent here.
    EXPECT_EQ(between(html, "<title>", "</title>"), "Meet &lt;product&gt; &ndash; &ldquo;easy&rdquo;");
    // Email programs know no CSS variables.
    EXPECT_EQ(html.find("var("), std::string::npos);
    EXPECT_EQ(html.find("--accent"), std::string::npos);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n"));
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<meta name=\"viewport\""), std::string::npos);
    // One self-contained file: nothing is fetched from anywhere.
    for (const char* outside : {"<script", "<link", "<img", "@import", "url(", "src="})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

// Uses the list placeholders, in which "#" stands for the item's number: alone for every item,
// "#..3" up to the third, "#2.." from the second on. Text may follow the number, as in "bonus #
// description". When a line holds several of them the range is written once and the others take a
// plain "#", as in the line with "#..3".
const std::string kListLetter = R"(title: Lists
subject: Lists
angle: list-led
length: short
---
# What you get

- <discovery #>
- **<bonus #>:** <bonus # description>

<badlogic part #..3>: <badlogic part # consequence>

> <testimonial quote #>
> -- <testimonial name #>

! <fact #2..>
)";

// Each line that the program writes once per item stays one line in both files, the quote
// with its attribution.
TEST_F(RenderLetters, LinesWrittenOncePerItemStayOneLineInBothFiles)
{
    source("letter01.txt", kListLetter);
    const test::CommandResult result = render();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The placeholders pass through unchanged; the renderer does not repeat anything itself. The
    // quote differs from the one in kFullLetter: there the attribution gets a line of its own,
    // here it is joined to the quote by " -- ", because the two have to be repeated together.
    EXPECT_EQ(output("Template1.txt"), crLf(R"(Subject: Lists

What you get

* <discovery #>
* <bonus #>: <bonus # description>

<badlogic part #..3>: <badlogic part # consequence>

<testimonial quote #> -- <testimonial name #>

<fact #2..>
)"));
    // For the same reason the blockquote here has no line break between its tags, unlike the
    // numbered quote in the full letter. The list tags stay on lines of their own, so repeating an
    // <li> line gives a valid list.
    EXPECT_EQ(letterBody(output("Template1.html")), crLf(R"(<h1>What you get</h1>
<ul>
<li>&lt;discovery #&gt;</li>
<li><strong>&lt;bonus #&gt;:</strong> &lt;bonus # description&gt;</li>
</ul>
<p>&lt;badlogic part #..3&gt;: &lt;badlogic part # consequence&gt;</p>
<table role="presentation" width="100%" cellpadding="0" cellspacing="0" border="0"><tr><td><blockquote><p>&lt;testimonial quote #&gt;</p><p>&mdash; <cite>&lt;testimonial name #&gt;</cite></p></blockquote></td></tr></table>
<table role="presentation" width="100%" cellpadding="0" cellspacing="0" border="0"><tr><td>
<p>&lt;fact #2..&gt;</p>
</td></tr></table>
)"));
    // A row holds the letter's number, title, angle, length, placeholders and subject. List
    // placeholders are named in the order of their first use and keep their range as written.
    const std::string readme = output("README.md");
    EXPECT_NE(
        readme.find("| 1 | Lists | list-led | short | discovery #, bonus #, bonus # description, badlogic part "
                    "#..3, badlogic part # consequence, testimonial quote #, testimonial name #, fact #2.. | Lists |"),
        std::string::npos)
        << readme;
}

// One paragraph and what the two templates make of it. The source must stay a single paragraph,
// because the test reads the HTML only up to the first </p>.
struct TypographyCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters and digits.
    const char* name;
    std::string source;    // one paragraph
    std::string html;      // its <p> in the HTML template
    std::string text = {}; // its line in the text template, if not the source
};

// GoogleTest finds this through the type's namespace and prints the case by its name; otherwise it
// would dump the bytes of the struct.
void PrintTo(const TypographyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds only the parameter interface, since RenderLetters already derives from ::testing::Test and
// a second such base would be ambiguous.
class RenderLettersTypography : public RenderLetters, public ::testing::WithParamInterface<TypographyCase>
{
};

// The text file keeps the source's ASCII; the HTML file sets quotes and dashes as print does.
TEST_P(RenderLettersTypography, HtmlGetsCurlyQuotesAndDashesTextKeepsAscii)
{
    // The smallest source that is accepted: the four header fields, the separator line and one
    // headline. The case's paragraph follows as the only other block.
    source("letter01.txt", "title: T\nsubject: S\nangle: a\nlength: short\n---\n# H\n\n" + GetParam().source + "\n");
    ASSERT_EQ(render().exitCode, 0);
    EXPECT_EQ(between(letterBody(output("Template1.html")), "<h1>H</h1>\r\n<p>", "</p>"), GetParam().html);
    // An empty text field means that the text template repeats the source unchanged. Only
    // AroundBold sets it, because the asterisks do not reach the text file.
    const std::string& text = GetParam().text.empty() ? GetParam().source : GetParam().text;
    // Compares the whole file, so an extra blank line or a missing line end at the end of the file
    // fails as well.
    EXPECT_EQ(output("Template1.txt"), "Subject: S\r\n\r\nH\r\n\r\n" + text + "\r\n");
}

// A quote mark opens at the start of the paragraph, after a blank, a bracket, a dash or another
// opening quote, and directly inside bold; elsewhere it closes. In "'Soon' she said" both marks at
// the start open, the one after Soon closes, and so does the last. A single quote within a word,
// as in It's, takes the closing form. Two hyphens give an en dash with blanks around them and an
// em dash without. A quote next to a placeholder is set as if the placeholder were a word.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, RenderLettersTypography,
    ::testing::Values(
        TypographyCase{"DoubleQuotes", "He said \"yes\".", "He said &ldquo;yes&rdquo;."},
        TypographyCase{"QuoteAtTheStart", "\"Yes,\" he said.", "&ldquo;Yes,&rdquo; he said."},
        TypographyCase{"Apostrophes", "It's the seller's own.", "It&rsquo;s the seller&rsquo;s own."},
        TypographyCase{"SingleQuotesInsideDouble", "\"'Soon' she said\"", "&ldquo;&lsquo;Soon&rsquo; she said&rdquo;"},
        TypographyCase{"AroundAPlaceholder", "Try \"<product>\" today.", "Try &ldquo;&lt;product&gt;&rdquo; today."},
        TypographyCase{"AroundBold", "A **\"big\"** deal.", "A <strong>&ldquo;big&rdquo;</strong> deal.",
                       "A \"big\" deal."},
        TypographyCase{"AfterABracket", "(\"why\")", "(&ldquo;why&rdquo;)"},
        TypographyCase{"AfterADash", "one--\"two\"", "one&mdash;&ldquo;two&rdquo;"},
        TypographyCase{"SpacedDashIsEnDash", "this -- that", "this &ndash; that"},
        TypographyCase{"UnspacedDashIsEmDash", "this--that", "this&mdash;that"},
        TypographyCase{"Ampersand", "salt & flour", "salt &amp; flour"}),
    [](const ::testing::TestParamInfo<TypographyCase>& info) { return info.param.name; });

// With the style sheet gone (as some email programs drop it), the call to action is still a
// button: a link on a cell of the letter's accent, white on it, in literal colours.
TEST_F(RenderLetters, ButtonKeepsItsLookWithoutTheStyleSheet)
{
    // The number in the file name selects the output name and the accent colour: letter 3 has
    // #2c4f8f, whereas letter 1 in the full-letter test has #1f6f78.
    source("letter03.txt", "title: T\nsubject: S\nangle: a\nlength: short\n---\n# H\n\n[button: Order now]\n");
    ASSERT_EQ(render().exitCode, 0);
    const std::string html = output("Template3.html");
    // The start text leaves out the tag's closing bracket, so the cell's own style attribute is
    // part of the result and can be checked below. The colours have to be literal there, because
    // nothing outside the cell may be needed for them.
    const std::string cell = between(html, "<td align=\"center\" bgcolor=\"#2c4f8f\"", "</td>");
    EXPECT_NE(cell.find("background-color: #2c4f8f;"), std::string::npos) << cell;
    EXPECT_NE(cell.find("<a href=\"&lt;location&gt;\" style=\""), std::string::npos) << cell;
    EXPECT_NE(cell.find("color: #ffffff;"), std::string::npos) << cell;
    EXPECT_NE(cell.find("display: inline-block;"), std::string::npos) << cell;
    EXPECT_NE(cell.find("padding: 14px 28px;"), std::string::npos) << cell;
    EXPECT_EQ(output("Template3.txt"), "Subject: S\r\n\r\nH\r\n\r\nOrder now\r\n<location>\r\n");
}

// What email programs keep: every element of the letter carries its own style, the letter
// stands on a table of at most 600 px, sizes are in px, and the style sheet holds nothing the
// letter needs, only what improves a narrow screen.
TEST_F(RenderLetters, HtmlKeepsItsLookInEmailPrograms)
{
    source("letter01.txt", kFullLetter);
    source("letter02.txt", kListLetter);
    ASSERT_EQ(render().exitCode, 0);
    for (const char* name : {"Template1.html", "Template2.html"}) {
        SCOPED_TRACE(name);
        const std::string html = output(name);
        // The fixed width stands in the attribute and the flexible one in the style, so the table
        // shrinks on a narrow screen and never grows past 600 px.
        EXPECT_NE(html.find("<table role=\"presentation\" width=\"600\" cellpadding=\"0\" cellspacing=\"0\" "
                            "border=\"0\" style=\"width: 100%; max-width: 600px;"),
                  std::string::npos);
        // The sheet has to be one single media query: it opens with @media, ends with a closing
        // brace, and its braces balance. A rule placed before the query fails the first check.
        const std::string sheet = between(html, "<style>\r\n", "</style>");
        EXPECT_TRUE(sheet.starts_with("@media (max-width: 640px) {\r\n")) << sheet;
        EXPECT_TRUE(sheet.ends_with("}\r\n")) << sheet;
        EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '{'), std::count(sheet.begin(), sheet.end(), '}'));
        // These are plain substring searches over the whole page, the letter's words included. A
        // word such as "remember" or "grid" added to kFullLetter or kListLetter would fail here
        // although the styles are fine.
        for (const char* feature : {"rem", "box-shadow", "::", ":hover", ":focus", "flex", "grid", "<main", "<div",
                                    "class=\"box\"", "system-ui", "var(", "em;"})
            EXPECT_EQ(html.find(feature), std::string::npos) << feature;
        // Every element in the letter's cell has its style with it, but the line breaks and
        // the closing tags.
        const std::string body = between(html, "<td class=\"letter\"", "</td>\r\n</tr>\r\n</table>");
        ASSERT_NE(body, "(not found)");
        // Every "<" found here begins a tag, because those of the placeholders are written as
        // &lt;. Each tag is cut out up to its ">" and checked on its own.
        for (std::size_t at = body.find('<'); at != std::string::npos; at = body.find('<', at + 1)) {
            const std::size_t end = body.find('>', at);
            const std::string tag = body.substr(at, end + 1 - at);
            // These tags may stand without a style. The comparison is exact, so a <td> with any
            // attribute is checked, apart from those that begin with a class.
            const bool bare = tag.starts_with("</") || tag == "<br>" || tag == "<strong>" || tag == "<em>" ||
                              tag == "<tr>" || tag == "<td>";
            if (!bare && tag.find(" style=\"") == std::string::npos && !tag.starts_with("<td class"))
                ADD_FAILURE() << "no style on " << tag;
        }
    }
}

// Two letters that differ only in number, title, subject and angle are rendered together, and the
// colour of the 6 px border at the top is compared.
TEST_F(RenderLetters, NeighbouringLettersGetDifferentAccents)
{
    const std::string body = "---\n# Hello <activity>\n\nText.\n";
    source("letter01.txt", "title: A\nsubject: A\nangle: a\nlength: short\n" + body);
    source("letter02.txt", "title: B\nsubject: B\nangle: b\nlength: short\n" + body);
    ASSERT_EQ(render().exitCode, 0);
    const std::string first = between(output("Template1.html"), "border-top: 6px solid ", ";");
    const std::string second = between(output("Template2.html"), "border-top: 6px solid ", ";");
    // Rules out "(not found)", which would also differ from a real colour and let the next check
    // pass.
    EXPECT_TRUE(first.starts_with("#")) << first;
    EXPECT_NE(first, second);
    // The headline uses the same accent as the border.
    EXPECT_NE(between(output("Template1.html"), "<h1 style=\"", "\">").find("color: " + first + ";"),
              std::string::npos);
}

// The templates are written once from the LF source. Each variant then replaces the source and is
// only checked: exit code 0 shows that CR LF and CR alone would give the very same bytes.
TEST_F(RenderLetters, AnyLineEndsGiveTheSameTemplates)
{
    source("letter01.txt", kFullLetter);
    ASSERT_EQ(render().exitCode, 0);
    std::string crOnly = kFullLetter;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    for (const std::string& variant : {crLf(kFullLetter), crOnly}) {
        source("letter01.txt", variant);
        const test::CommandResult result = render(true);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    }
}

TEST_F(RenderLetters, ReadmeListsTheLettersWithTheirAnswersInShort)
{
    // The second letter has the number 7 although it is only the second one, which shows that the
    // table uses the number from the file name and not the position.
    source("letter01.txt", kFullLetter);
    source("letter07.txt",
           "title: Seven\nsubject: Seven\nangle: fact-led\nlength: medium\n---\n# <fact 1>\n\n<fact 2> <fact 3> "
           "<fact 5> <bonus 1 description> <bonus 3 description> <bonus 4 description>\n");
    ASSERT_EQ(render().exitCode, 0);
    const std::string readme = output("README.md");
    // Neighbouring numbers are drawn together, so <discovery 1> and <discovery 2> become
    // "discovery 1-2", and each placeholder is listed once however often it occurs. The "<" in a
    // title or subject is escaped with a backslash so that Markdown does not take the placeholder
    // for a tag. Here the title field is shown in full, beside the subject in the last column.
    EXPECT_NE(readme.find("| 1 | Meet \\<product> -- the \"easy\" way | story letter | long | product, practitioners, "
                          "practitioner(s), discovery 1-2, correction 1-2, testimonial quote 1, testimonial name 1, "
                          "guarantee, location, webpage, bonus 3 | Meet \\<product> -- \"easy\" |\r\n"),
              std::string::npos)
        << readme;
    // Gaps are marked by a slash: facts 1, 2, 3 and 5 become "1-3/5". Where text follows the
    // number it is written once at the end, so the descriptions of bonus 1, 3 and 4 become "bonus
    // 1/3-4 description".
    EXPECT_NE(readme.find("| 7 | Seven | fact-led | medium | fact 1-3/5, bonus 1/3-4 description | Seven |\r\n"),
              std::string::npos)
        << readme;
    // Counts the letters by their length field, including the lengths that have none.
    EXPECT_NE(readme.find("2 letters: 0 short, 1 medium, 1 long."), std::string::npos) << readme;
}

// One faulty source and the message it must cause. The message starts with the line number, so the
// position is checked together with the words.
struct SourceErrorCase
{
    const char* name;
    std::string text;
    std::string message; // expected on standard error after "letter01.txt:"
};

void PrintTo(const SourceErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderLettersError : public RenderLetters, public ::testing::WithParamInterface<SourceErrorCase>
{
};

const std::string kHeader = "title: T\nsubject: S\nangle: a\nlength: short\n---\n# Headline\n\n";

TEST_P(RenderLettersError, IsReportedWithFileAndLine)
{
    const SourceErrorCase& c = GetParam();
    source("letter01.txt", c.text);
    const test::CommandResult result = render();
    EXPECT_EQ(result.exitCode, 2);
    // The text has to start right after the file name and fill its line to the end, but other
    // messages may stand beside it. HeaderFieldMissing, for example, lacks the subject as well as
    // the length and is only checked for the length.
    EXPECT_NE(result.err.find("letter01.txt:" + c.message + "\n"), std::string::npos) << result.err;
    // Looks at the file and not just the exit code: templates from an earlier run must not be
    // replaced by half of a faulty letter.
    EXPECT_FALSE(fs::exists(m_dir / "out" / "Template1.html")) << "nothing is written after a source error";
}

// Most errors name the line at fault. A missing header field is reported at the "---" line, a
// missing second button at the last line (12), an unclosed mark where it opens, and a fault of a
// whole quote at its first line. Subject limits count only the subject's own characters:
// "Everything that comes with " has 27 with its last blank, above the 22 allowed beside a
// placeholder; without a placeholder the limit is 56. <LOCATION> is refused like <location>, so
// case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Sources, RenderLettersError,
    ::testing::Values(
        SourceErrorCase{"NoHeader", "# Hello\n\nText.\n",
                        "1: missing header: title, subject, angle and length, then a line \"---\""},
        SourceErrorCase{"HeaderFieldMissing", "title: t\nangle: a\n---\n# H\n", "3: missing header field \"length:\""},
        SourceErrorCase{"UnknownHeaderField", "title: t\nmood: x\n---\n",
                        "2: a header line is \"title: ...\", \"subject: ...\", "
                        "\"angle: ...\" or \"length: ...\""},
        SourceErrorCase{"BadLength", "title: t\nangle: a\nlength: huge\n---\n", "3: length is short, medium or long"},
        SourceErrorCase{"LiteralLessThan", kHeader + "Price < value.\n",
                        "8: a literal \"<\" is not allowed: \"<\" only opens a placeholder such as <activity>"},
        SourceErrorCase{"LiteralGreaterThan", kHeader + "One\nvalue > price.\n",
                        "9: a literal \">\" is not allowed: \">\" only closes a placeholder such as <activity>"},
        SourceErrorCase{"PlaceholderAcrossLines", kHeader + "See <bonus\n3> now.\n",
                        "8: a literal \"<\" is not allowed: \"<\" only opens a placeholder such as <activity>"},
        SourceErrorCase{"MalformedPlaceholder", kHeader + "Get <bonus_3> now.\n",
                        "8: \"<bonus_3>\" is no placeholder: a placeholder is a name of letters, digits and "
                        "blanks between \"<\" and \">\""},
        SourceErrorCase{"FourHashes", kHeader + "#### Deep\n",
                        "8: unknown block syntax: a heading is \"# \", \"## \" or \"### \" followed by its text"},
        SourceErrorCase{"StarList", kHeader + "* item\n",
                        "8: unknown block syntax: a list item starts with \"- \", a rule is \"***\" alone"},
        SourceErrorCase{"BadButton", kHeader + "[buy now]\n",
                        "8: unknown block syntax: a call to action is \"[button: text]\" alone on its line"},
        SourceErrorCase{"QuoteWithoutBlank", kHeader + ">quoted\n",
                        "8: unknown block syntax: a quote line starts with \"> \" followed by text"},
        SourceErrorCase{"UnclosedBold", kHeader + "A **bold\nclaim.\n", "8: \"**\" is never closed"},
        SourceErrorCase{"UnclosedItalic", kHeader + "An _odd claim.\n", "8: \"_\" is never closed"},
        SourceErrorCase{"Overlap", kHeader + "A **bold _and** odd_ claim.\n",
                        "8: \"**\" and \"_\" overlap: close the inner one first"},
        SourceErrorCase{"Tab", kHeader + "\tindented\n", "8: a tab: indent with blanks"},
        SourceErrorCase{"NotAscii", kHeader + "Caf\xC3\xA9\n",
                        "8: a character outside printable ASCII: write straight quotes and \"--\" for a dash"},
        SourceErrorCase{"ListInsideParagraph", kHeader + "Text\n- item\n",
                        "9: a list (\"- \") line inside a paragraph: separate blocks by an empty line"},
        SourceErrorCase{"ParagraphInsideList", kHeader + "- item\nText\n",
                        "9: this line does not belong to the list (\"- \") above it: separate blocks by an empty "
                        "line"},
        SourceErrorCase{"TwoHeadlines", kHeader + "# Again\n", "8: a letter has exactly one \"# \" headline"},
        SourceErrorCase{"NoHeadline", "title: T\nsubject: S\nangle: a\nlength: short\n---\nText.\n",
                        "6: a letter has exactly one \"# \" headline"},
        SourceErrorCase{"NoListPlaceholder", kHeader + "- <discovery #3>\n",
                        "8: \"<discovery #3>\" is no list placeholder: write a numbered placeholder with \"#\", "
                        "\"#..K\", \"#J..\" or \"#J..K\" in place of its number, such as <discovery #> or "
                        "<bonus #..5>"},
        SourceErrorCase{"ListOfAPlainAnswer", kHeader + "- <activity #>\n",
                        "8: \"<activity #>\" is no list placeholder: write a numbered placeholder with \"#\", "
                        "\"#..K\", \"#J..\" or \"#J..K\" in place of its number, such as <discovery #> or "
                        "<bonus #..5>"},
        SourceErrorCase{"TwoRangesOnALine", kHeader + "- a\n- <testimonial quote #..3> -- <testimonial name #..2>\n",
                        "9: the list placeholders of one line share its range: write the range once (the others "
                        "take \"#\") or the same range on each"},
        SourceErrorCase{"TwoRangesInAQuote", kHeader + "> <testimonial quote #..3>\n> -- <testimonial name #2..>\n",
                        "8: the list placeholders of one line share its range: write the range once (the others "
                        "take \"#\") or the same range on each"},
        SourceErrorCase{"RepeatedNumberedItem", kHeader + "1. first\n2. <fact #>\n",
                        "9: a numbered list cannot hold a line written once per item (its text file numbers the "
                        "lines): use a list of \"- \" lines"},
        SourceErrorCase{"RepeatedLineWithABreak", kHeader + "<fact #> \\\nmore\n",
                        "8: a line written once per item cannot hold a line break (\" \\\")"},
        SourceErrorCase{"RepeatedQuoteOfTwoLines", kHeader + "> <testimonial quote #>\n> more\n",
                        "8: a quote written once per item is one \"> \" line, with at most a \"> -- \" line after "
                        "it"},
        SourceErrorCase{"RepeatedButton", kHeader + "[button: Get <bonus #>]\n",
                        "8: a call to action is not written once per item"},
        SourceErrorCase{"LocationInASentence", kHeader + "Order at <location> today.\n",
                        "8: <location> stands alone in a paragraph of its own (or write [button: text]), so that "
                        "the text letter keeps the address whole on its own line"},
        SourceErrorCase{"LocationInAList", kHeader + "- a\n- <LOCATION>\n",
                        "9: <location> stands alone in a paragraph of its own (or write [button: text]), so that "
                        "the text letter keeps the address whole on its own line"},
        SourceErrorCase{"LocationInAButton", kHeader + "[button: See <location>]\n",
                        "8: <location> stands alone in a paragraph of its own (or write [button: text]), so that "
                        "the text letter keeps the address whole on its own line"},
        SourceErrorCase{"LocationInTheSubject",
                        "title: T\nsubject: Visit <location>\nangle: a\nlength: short\n---\n# H\n",
                        "2: <location> stands alone in a paragraph of its own (or write [button: text]), so that "
                        "the text letter keeps the address whole on its own line"},
        SourceErrorCase{"ClickTheButton", kHeader + "Text.\n\nClick the Button below.\n",
                        "10: the text letter has no button: speak of the link (\"follow the link below\") instead of "
                        "\"button\""},
        SourceErrorCase{"ButtonsInAPostScript", kHeader + "ps: Both buttons work.\n",
                        "8: the text letter has no button: speak of the link (\"follow the link below\") instead of "
                        "\"button\""},
        SourceErrorCase{"WebAddress", kHeader + "See www.example.com for more.\n",
                        "8: a web address is written <location>, alone in its paragraph"},
        SourceErrorCase{"LongLetterWithOneButton",
                        "title: T\nsubject: S\nangle: a\nlength: long\n---\n# H\n\nText.\n\n[button: Order]\n\nMore.\n",
                        "12: a long letter carries its call to action at least twice (\"[button: text]\")"},
        SourceErrorCase{"RepeatedTitle", "title: <fact #>\nsubject: S\nangle: a\nlength: short\n---\n# H\n",
                        "1: the title is not written once per item"},
        SourceErrorCase{"SubjectMissing", "title: T\nangle: a\nlength: short\n---\n# H\n",
                        "4: missing header field \"subject:\""},
        SourceErrorCase{"RepeatedSubject", "title: T\nsubject: <fact #>\nangle: a\nlength: short\n---\n# H\n",
                        "2: the subject is not written once per item"},
        SourceErrorCase{"SubjectWithTwoPlaceholders",
                        "title: T\nsubject: <product> for <practitioners>\nangle: a\nlength: short\n---\n# H\n",
                        "2: a subject holds at most one placeholder: answers of any length must fit"},
        SourceErrorCase{"SubjectTooLongBesideAnAnswer",
                        "title: T\nsubject: Everything that comes with <product>\nangle: a\nlength: short\n---\n# H\n",
                        "2: a subject is too long for an inbox: at most 22 characters of its own beside its "
                        "placeholder, here 27"},
        SourceErrorCase{"SubjectTooLong",
                        "title: T\nsubject: A subject line that runs on and on and on until the inbox cuts it\nangle: "
                        "a\nlength: short\n---\n# H\n",
                        "2: a subject is too long for an inbox: at most 56 characters of its own, here 65"},
        SourceErrorCase{"SubjectInBold", "title: T\nsubject: **Now**\nangle: a\nlength: short\n---\n# H\n",
                        "2: a subject is plain text: no \"**\", \"_\" or line break"}),
    [](const ::testing::TestParamInfo<SourceErrorCase>& info) { return info.param.name; });

TEST_F(RenderLetters, CheckNamesEveryFileThatDiffers)
{
    source("letter01.txt", kFullLetter);
    source("letter02.txt", "title: B\nsubject: B\nangle: b\nlength: short\n---\n# Hello <activity>\n\nText.\n");
    ASSERT_EQ(render().exitCode, 0);
    // First the agreeing state, so that the differences found later can only come from the three
    // changes below.
    test::CommandResult result = render(true);
    EXPECT_EQ(result.exitCode, 0) << result.out;

    // One change of each kind: an edited file, a missing file and a file without a source. All
    // three have to be named in a single run, so the check may not stop at the first.
    test::writeBytes(m_dir / "out" / "Template1.txt", output("Template1.txt") + "edited by hand\r\n");
    fs::remove(m_dir / "out" / "Template2.html");
    test::writeBytes(m_dir / "out" / "Template9.txt", "stray\r\n");
    result = render(true);
    EXPECT_EQ(result.exitCode, 1);
    // The messages show the path as it was given on the command line, in the system's own form, so
    // it is built the same way here.
    auto out = [&](const char* name) { return (m_dir / "out" / name).string(); };
    EXPECT_NE(result.out.find(out("Template1.txt") + " differs from its source\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(out("Template2.html") + " is missing\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(out("Template9.txt") + " has no source"), std::string::npos) << result.out;
    // Template1.html was left alone and must not be mentioned, although its text sibling differs.
    EXPECT_EQ(result.out.find("Template1.html"), std::string::npos) << result.out;
    EXPECT_NE(output("Template1.txt").find("edited by hand"), std::string::npos) << "--check writes nothing";

    // Rendering again repairs what differed; --check then agrees.
    ASSERT_EQ(render().exitCode, 0);
    // The test deletes the stray file itself, so the check that follows depends only on the two
    // files that rendering had to restore.
    fs::remove(m_dir / "out" / "Template9.txt");
    EXPECT_EQ(render(true).exitCode, 0);
    EXPECT_EQ(output("Template1.txt").find("edited by hand"), std::string::npos);
}

TEST_F(RenderLetters, WrongCommandLineIsAUsageError)
{
    // With the option but no folders, the program must stop with exit code 2 and print only the
    // usage line; the comparison is exact, so any further output on standard error fails.
    const test::CommandResult result = test::runCommand({kRenderer, "--check"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "usage: render-letters [--check] SRC_DIR OUT_DIR\n");
}

} // namespace
