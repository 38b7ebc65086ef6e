#include "generation/Substitution.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace quillomat;

namespace {

// A numbered step as it reads: one replacement per N, N = 1, 2, ... in order.
std::string oneNumberAtATime(std::string text, std::string_view opening, std::string_view closing,
                             const std::vector<std::string_view>& items, const CodePage& page)
{
    for (std::size_t n = 1; n <= items.size(); ++n) {
        const std::string placeholder = std::string(opening) + std::to_string(n) + std::string(closing);
        text = replaceAll(text, placeholder, items[n - 1], page);
    }
    return text;
}

// The same, but only for the numbers named in the text before the step: what a search made
// once up front would give. Where it differs, an item brought in or completed a placeholder.
std::string onlyNumbersNamedAtFirst(std::string text, std::string_view opening, std::string_view closing,
                                    const std::vector<std::string_view>& items, const CodePage& page)
{
    const std::string original = text;
    for (std::size_t n = 1; n <= items.size(); ++n) {
        const std::string placeholder = std::string(opening) + std::to_string(n) + std::string(closing);
        if (replaceAll(original, placeholder, "", page) != original)
            text = replaceAll(text, placeholder, items[n - 1], page);
    }
    return text;
}

struct Shape
{
    std::string opening;
    std::string closing;
};

struct RandomCase
{
    const char* name;
    unsigned seed;
    std::size_t maxItems;
    int rounds;
};

void PrintTo(const RandomCase& c, std::ostream* os)
{
    *os << c.name;
}

class NumberedStep : public testing::TestWithParam<RandomCase>
{
};

// Random templates and items built from pieces of placeholders: items bring placeholders
// in, complete them across their edges, differ in case, carry leading zeros and UTF-8
// lead bytes that hide the byte after them.
TEST_P(NumberedStep, EqualsOneNumberAtATime)
{
    const std::vector<Shape> shapes = {
        {"<bonus ", ">"}, {"<bonus ", " description>"}, {"&lt;fact ", "&gt;"},
        {"<b", "1>"}, // a closing text that starts with a digit
        {"<b", ""},   // no closing text: "<b1" is also the start of "<b12"
        {"aa", "a"},  // an opening that overlaps itself
        {"", ">"},    // no opening text
    };
    const std::vector<CodePage> pages = {CodePage::utf8(), CodePage::windows1252(), CodePage::singleByteAscii()};
    std::mt19937 random(GetParam().seed);
    auto below = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };

    int changed = 0;
    int chained = 0;
    for (int round = 0; round < GetParam().rounds; ++round) {
        const Shape& shape = shapes[below(shapes.size())];
        const CodePage& page = pages[below(pages.size())];
        const std::size_t itemCount = below(GetParam().maxItems + 1);
        std::vector<std::string> pieces = {shape.opening, shape.closing, shape.opening, shape.closing, "0", "1", "2",
                                           "3",           "9",           "10",          "12",          "x", " ", "\xC3",
                                           "\xE2",        "<",           ">",           "&",           ";"};
        for (const std::string& piece : {shape.opening, shape.closing}) {
            if (piece.size() > 1) {
                pieces.push_back(piece.substr(0, piece.size() / 2));
                pieces.push_back(piece.substr(piece.size() / 2));
                std::string upper = piece;
                for (char& c : upper)
                    c = page.upper(c);
                pieces.push_back(upper);
            }
        }
        // Every third piece names a number near the item count, whole or without its closing text.
        auto randomText = [&](std::size_t maxPieces) {
            std::string text;
            for (std::size_t i = below(maxPieces + 1); i > 0; --i) {
                if (below(3) == 0)
                    text += shape.opening + std::to_string(below(itemCount + 2) + 1) + (below(4) ? shape.closing : "");
                else
                    text += pieces[below(pieces.size())];
            }
            return text;
        };

        const std::string text = randomText(24);
        std::vector<std::string> itemTexts;
        for (std::size_t i = 0; i < itemCount; ++i)
            itemTexts.push_back(randomText(4));
        const std::vector<std::string_view> items(itemTexts.begin(), itemTexts.end());

        const std::string expected = oneNumberAtATime(text, shape.opening, shape.closing, items, page);
        ASSERT_EQ(replaceNumbered(text, shape.opening, shape.closing, items, page), expected)
            << "round " << round << " page " << page.name() << " opening \"" << shape.opening << "\" text \"" << text
            << "\"";
        changed += expected != text;
        chained += expected != onlyNumbersNamedAtFirst(text, shape.opening, shape.closing, items, page);
    }
    // The cases really filled placeholders, and some only through what items brought in.
    EXPECT_GT(changed, GetParam().rounds / 2);
    EXPECT_GT(chained, GetParam().rounds / 40);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NumberedStep,
                         testing::Values(RandomCase{"FewItems", 11, 4, 4000}, RandomCase{"SomeItems", 12, 15, 4000},
                                         RandomCase{"TwoDigitItems", 13, 120, 2000},
                                         RandomCase{"ManyItems", 14, 1200, 300}),
                         [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

// Thousands of items while the text names a few: only what the text names is filled, and a
// placeholder an item brings in is filled by a later item.
TEST(NumberedStep, LongListFillsWhatTheTextNames)
{
    std::vector<std::string> itemTexts;
    for (int n = 1; n <= 10000; ++n)
        itemTexts.push_back("i" + std::to_string(n));
    itemTexts[6] = "<bonus 9999>";
    const std::vector<std::string_view> items(itemTexts.begin(), itemTexts.end());
    const std::string text = "<bonus 7> <bonus 10000> <bonus 10001> <bonus 3> <BONUS 20>";
    EXPECT_EQ(replaceNumbered(text, "<bonus ", ">", items, CodePage::utf8()), "i9999 i10000 <bonus 10001> i3 i20");
}

TEST(NumberedStep, NoItemsChangeNothing)
{
    EXPECT_EQ(replaceNumbered("<bonus 1>", "<bonus ", ">", {}, CodePage::utf8()), "<bonus 1>");
}

} // namespace
