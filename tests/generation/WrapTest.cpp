#include "generation/Wrap.h"

#include "TestCodePages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace quillomat;
using quillomat::testing_support::codePageOf;
using quillomat::testing_support::Page;

namespace {

std::string rep(std::size_t count, char c)
{
    return std::string(count, c);
}

std::string repeat(int count, const std::string& piece)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string words(int count, const std::string& word)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + word;
    return text;
}

struct WrapCase
{
    const char* name;
    std::string line;
    std::string wrapped;
    Page page = Page::Ascii;
};

void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << c.name;
}

class WrapLine : public testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapLine, BreaksAfterTheChosenBreakCharacter)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrapLine(c.line, codePageOf(c.page)), c.wrapped);
}

const std::string crlf = "\r\n";
const std::string emoji = "\xF0\x9F\x98\x80"; // one four-byte UTF-8 character

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapLine,
    testing::Values(
        WrapCase{"EmptyLine", "", ""}, WrapCase{"SeventyLettersNoBreakCharacter", rep(70, 'x'), rep(70, 'x')},
        WrapCase{"TwentyThreeLetterWords", words(20, "abc"), words(16, "abc") + " " + crlf + words(4, "abc")},
        WrapCase{"SecondBlankStartsTheNextLine", rep(64, 'x') + "  z", rep(64, 'x') + " " + crlf + " z"},
        WrapCase{"OnlyBreakCharactersFollow", rep(64, 'x') + "   ", rep(64, 'x') + "   "},
        WrapCase{"SixtyFiveCharactersUnchanged", rep(60, 'x') + " yyyy", rep(60, 'x') + " yyyy"},
        WrapCase{"SixtySixCharactersBreak", rep(60, 'x') + " yyyyy", rep(60, 'x') + " " + crlf + "yyyyy"},
        WrapCase{"TrailingBlankAtTheLimit", rep(60, 'x') + " yyyy ", rep(60, 'x') + " yyyy "},
        WrapCase{"FirstBreakPointAfterTheLimit", rep(65, 'x') + " y", rep(65, 'x') + " " + crlf + "y"},
        WrapCase{"LeadingBlankIsNoBreakPoint", " " + rep(70, 'x') + " y", " " + rep(70, 'x') + " " + crlf + "y"},
        WrapCase{"HyphenEndsItsLine", rep(30, 'x') + "-" + rep(40, 'x'), rep(30, 'x') + "-" + crlf + rep(40, 'x')},
        WrapCase{"FullStopEndsItsLine", rep(30, 'x') + "." + rep(40, 'x'), rep(30, 'x') + "." + crlf + rep(40, 'x')},
        WrapCase{"TabEndsItsLine", rep(30, 'x') + "\t" + rep(40, 'x'), rep(30, 'x') + "\t" + crlf + rep(40, 'x')},
        WrapCase{"ShortLineWithHyphenAndFullStop", "a well-known fact, e.g. this one.",
                 "a well-known fact, e.g. this one."},
        WrapCase{"QuotesAndCommasAreOrdinary", rep(30, 'x') + "\",;:!?'" + rep(40, 'x'),
                 rep(30, 'x') + "\",;:!?'" + rep(40, 'x')},
        WrapCase{"LongWordRunsOnToTheNextBreak", rep(70, 'x') + " abc def", rep(70, 'x') + " " + crlf + "abc def"},
        WrapCase{"LastOfTwoAdjacentBreakCharacters", rep(60, 'x') + " -" + rep(10, 'y'),
                 rep(60, 'x') + " -" + crlf + rep(10, 'y')},
        // A dash written ` -- ` stays with the word before it, wherever the limit falls on it.
        WrapCase{"DashAfterTheBlankAtTheLimit", rep(59, 'x') + " abcd -- yyyyy",
                 rep(59, 'x') + " " + crlf + "abcd -- yyyyy"},
        WrapCase{"DashAcrossTheLimit", rep(58, 'x') + " abcd -- yyyyy", rep(58, 'x') + " " + crlf + "abcd -- yyyyy"},
        WrapCase{"DashBeforeTheLimit", rep(55, 'x') + " abcd -- yyyyy", rep(55, 'x') + " abcd -- " + crlf + "yyyyy"},
        WrapCase{"DashBetweenWordsAcrossTheLimit", rep(60, 'x') + " abc--defg",
                 rep(60, 'x') + " " + crlf + "abc--defg"},
        WrapCase{"DashBetweenWordsAtTheLimit", rep(60, 'x') + " ab--cdefg", rep(60, 'x') + " ab--" + crlf + "cdefg"},
        // A full stop or hyphen just before a blank leaves the break to the blank: no line starts with it.
        WrapCase{"FullStopAtTheLimitBeforeABlank", rep(58, 'x') + " abcde. yyyy",
                 rep(58, 'x') + " " + crlf + "abcde. yyyy"},
        WrapCase{"FullStopBeforeTheLimitBeforeABlank", rep(57, 'x') + " abcde. yyyy",
                 rep(57, 'x') + " abcde. " + crlf + "yyyy"},
        WrapCase{"ClosingQuoteAfterAFullStopAtTheLimit", rep(58, 'x') + " \"abcd.\" yyyy",
                 rep(58, 'x') + " " + crlf + "\"abcd.\" yyyy"},
        WrapCase{"DashEndsAtTheLimit", rep(57, 'x') + " abcd -- yyyy", rep(57, 'x') + " " + crlf + "abcd -- yyyy"},
        WrapCase{"SeveralBreaks", words(30, "abcd") + " ",
                 words(13, "abcd") + " " + crlf + words(13, "abcd") + " " + crlf + words(4, "abcd") + " "},
        WrapCase{"LongRunOfBlanksAfterAWord", "ab" + rep(200, ' ') + "z",
                 "ab" + rep(63, ' ') + crlf + rep(65, ' ') + crlf + rep(65, ' ') + crlf + rep(7, ' ') + "z"},
        WrapCase{"LongRunOfBlanksAtTheEnd", "ab" + rep(200, ' '), "ab" + rep(200, ' ')},
        // The second break looks ahead from past the end: the z that ends the blanks is behind it, so no CR LF.
        WrapCase{"BlanksUpToTheLastByte", "ab" + rep(127, ' ') + "z", "ab" + rep(63, ' ') + crlf + rep(64, ' ') + "z"},
        // With UTF-8 a lead byte takes the next byte along, even a blank: no break point.
        WrapCase{"LeadByteHidesTheBlankAfterIt", rep(60, 'x') + "\xC3 " + rep(10, 'y'),
                 rep(60, 'x') + "\xC3 " + rep(10, 'y'), Page::Utf8},
        WrapCase{"SameBytesSingleByte", rep(60, 'x') + "\xC3 " + rep(10, 'y'),
                 rep(60, 'x') + "\xC3 " + crlf + rep(10, 'y'), Page::Windows1252},
        // 36 characters but 66 bytes: the limit counts bytes.
        WrapCase{"MultiByteCharactersCountTheirBytes", repeat(30, "\xC3\xA9") + " abcde",
                 repeat(30, "\xC3\xA9") + " " + crlf + "abcde", Page::Utf8},
        // The tenth blank is the last break point reached when a two-byte character brings the count to 65.
        WrapCase{"Utf8WordsBreakAtBlanks", words(20, "\xC3\xA9t\xC3\xA9"),
                 words(10, "\xC3\xA9t\xC3\xA9") + " " + crlf + words(10, "\xC3\xA9t\xC3\xA9"), Page::Utf8},
        // The look-ahead starts after the whole character: nothing follows it, so no CR LF.
        WrapCase{"FourByteCharacterAtTheLimitEndsTheLine", rep(63, 'x') + " " + emoji, rep(63, 'x') + " " + emoji,
                 Page::Utf8},
        WrapCase{"FourByteCharacterAtTheLimitThenMore", rep(63, 'x') + " " + emoji + "z",
                 rep(63, 'x') + " " + crlf + emoji + "z", Page::Utf8},
        WrapCase{"SameBytesSingleByteBreak", rep(63, 'x') + " " + emoji, rep(63, 'x') + " " + crlf + emoji,
                 Page::Windows1252},
        WrapCase{"TruncatedCharacterAtTheEnd", rep(63, 'x') + " \xF0", rep(63, 'x') + " \xF0", Page::Utf8}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(WrapLine, HonoursItsParameters)
{
    const CodePage page = CodePage::singleByteAscii();
    EXPECT_EQ(wrapLine("aaa,bbb,ccc", page, "|", ",", 5), "aaa,|bbb,|ccc");
    EXPECT_EQ(wrapLine("aaa bbb", page, "|", ",", 5), "aaa bbb");
}

TEST(WrapLine, AppendsToWhatIsThere)
{
    std::string out = "before|";
    appendWrappedLine(out, "aaa,bbb,ccc", CodePage::singleByteAscii(), "|", ",", 5);
    appendWrappedLine(out, "abc", CodePage::singleByteAscii(), "|", ",", 5);
    EXPECT_EQ(out, "before|aaa,|bbb,|cccabc");
}

// The routine as it reads step by step, with 1-based positions and nothing remembered
// between look-aheads: the yardstick for the real one on random lines.
std::string wrapByTheBook(const std::string& line, const CodePage& page)
{
    const std::size_t n = line.size();
    auto at = [&](std::size_t position) { return line[position - 1]; };
    auto isBreak = [&](char c) { return kWrapBreakChars.find(c) != std::string_view::npos; };
    auto hyphenAt = [&](std::size_t position) { return position <= n && at(position) == '-'; };
    auto blankAt = [&](std::size_t position) {
        return position <= n && (at(position) == ' ' || at(position) == '\t');
    };
    auto closerAt = [&](std::size_t position) {
        return position <= n && (at(position) == '"' || at(position) == '\'' || at(position) == ')');
    };
    // A break character is no break point when the next line would start with a hyphen of
    // `--`, or with a blank, quote or bracket that follows a hyphen or full stop.
    auto isBreakPoint = [&](std::size_t position) {
        return isBreak(at(position)) &&
               !(hyphenAt(position + 1) && (at(position) == '-' || hyphenAt(position + 2))) &&
               !(!blankAt(position) && (blankAt(position + 1) || closerAt(position + 1)));
    };
    std::size_t start = 1, last = 0, p = 1, count = 0;
    std::string result;
    while (p <= n) {
        const std::size_t k = page.charLength(static_cast<unsigned char>(at(p)));
        if (k > 1) {
            p += k - 1;
            count += k - 1;
        } else if (isBreakPoint(p)) {
            last = p;
        }
        ++p;
        ++count;
        if (count >= kWrapLimit && last > start) {
            result += line.substr(start - 1, last - start + 1);
            std::size_t q = p;
            while (q <= n && isBreak(at(q)))
                ++q;
            if (q <= n)
                result += "\r\n";
            start = p = last = last + 1;
            count = 0;
        }
    }
    if (start <= n)
        result += line.substr(start - 1);
    return result;
}

std::vector<std::string> splitAtCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// Whether a break point starts a character of the output line `line` at one of the 1-based
// positions 2 to 65. The line ends where its input went on with no hyphen of a dash.
bool hasBreakPoint(const std::string& line, const CodePage& page)
{
    auto hyphenAt = [&](std::size_t i) { return i < line.size() && line[i] == '-'; };
    auto blankAt = [&](std::size_t i) { return i < line.size() && (line[i] == ' ' || line[i] == '\t'); };
    auto closerAt = [&](std::size_t i) {
        return i < line.size() && (line[i] == '"' || line[i] == '\'' || line[i] == ')');
    };
    for (std::size_t i = 0; i < line.size() && i < kWrapLimit;) {
        if (i >= 1 && kWrapBreakChars.find(line[i]) != std::string_view::npos &&
            !(hyphenAt(i + 1) && (line[i] == '-' || hyphenAt(i + 2))) &&
            !(!blankAt(i) && (blankAt(i + 1) || closerAt(i + 1))))
            return true;
        i += page.charLength(static_cast<unsigned char>(line[i]));
    }
    return false;
}

struct RandomWrapCase
{
    const char* name;
    Page page;
    unsigned seed;
    bool sparse; // long runs of blanks with a character here and there
};

void PrintTo(const RandomWrapCase& c, std::ostream* os)
{
    *os << c.name;
}

class RandomWrap : public testing::TestWithParam<RandomWrapCase>
{
};

TEST_P(RandomWrap, KeepsEveryByteAndTheLimit)
{
    const CodePage page = codePageOf(GetParam().page);
    std::mt19937 random(GetParam().seed);
    const std::vector<std::string> mixed = {
        "x",     "y",          "word",      "longerword", " ",        " ",    "  ",           "-",
        ".",     "\t",         "\"",        ",",          "\xC3\xA9", "\xC3", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\xE2 ", rep(70, 'z'), rep(40, ' '), " -- ", "--"};
    std::vector<std::string> sparse(40, " ");
    sparse.insert(sparse.end(), {"x", "-", "\xC3\xA9", "\xF0\x9F\x98\x80"});
    const std::vector<std::string>& pieces = GetParam().sparse ? sparse : mixed;
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, GetParam().sparse ? 400 : 120);
    int broken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        for (int i = length(random); i > 0; --i)
            line += pieces[pick(random)];
        const std::string wrapped = wrapLine(line, page);
        ASSERT_EQ(wrapped, wrapByTheBook(line, page)) << line;

        std::string unwrapped = wrapped;
        for (std::size_t at; (at = unwrapped.find("\r\n")) != std::string::npos;)
            unwrapped.erase(at, 2);
        ASSERT_EQ(unwrapped, line);

        std::vector<std::string> lines = splitAtCrLf(wrapped);
        broken += lines.size() > 1;
        std::string& lastLine = lines.back();
        lastLine.erase(lastLine.find_last_not_of(kWrapBreakChars) + 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                ASSERT_NE(lines[i].substr(0, 2), "--") << "line " << i << " of: " << line;
            }
            if (!hasBreakPoint(lines[i], page))
                continue;
            // Lines that end in CR LF never pass the limit. The last line, without the break
            // characters it keeps at its end, can pass it only by the trailing bytes of a
            // multi-byte character examined when the count reached the limit.
            const bool lastInMultiByte = i + 1 == lines.size() && page.isMultiByte();
            EXPECT_LE(lines[i].size(), kWrapLimit + (lastInMultiByte ? 3 : 0)) << "line " << i << " of: " << line;
        }
    }
    EXPECT_GT(broken, 1000); // the lines were long enough to be wrapped
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomWrap,
    testing::Values(RandomWrapCase{"Ascii", Page::Ascii, 1, false}, RandomWrapCase{"Ascii2", Page::Ascii, 2, false},
                    RandomWrapCase{"Utf8", Page::Utf8, 3, false}, RandomWrapCase{"Utf82", Page::Utf8, 4, false},
                    RandomWrapCase{"Windows1252", Page::Windows1252, 5, false},
                    RandomWrapCase{"AsciiSparse", Page::Ascii, 6, true},
                    RandomWrapCase{"Utf8Sparse", Page::Utf8, 7, true}),
    [](const testing::TestParamInfo<RandomWrapCase>& info) { return std::string(info.param.name); });

TEST(WrapLine, LongLineIsWrappedWhole)
{
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += i % 7 ? "word " : "-";
    const std::string wrapped = wrapLine(line, CodePage::utf8());
    std::string unwrapped = wrapped;
    std::erase(unwrapped, '\r');
    std::erase(unwrapped, '\n');
    EXPECT_EQ(unwrapped, line);
    for (const std::string& out : splitAtCrLf(wrapped))
        EXPECT_LE(out.size(), kWrapLimit);
}

} // namespace
