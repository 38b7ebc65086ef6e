#pragma once

// How an answer reads where the letters put it. The templates say, around each placeholder,
// whether the answer opens a sentence (after a full stop, at the start of a paragraph, a
// heading or a list item) or lands in the middle of one (after a word or a colon), and
// whether the sentence goes on after it. An answer typed as a sentence of its own ("Better
// bookkeeping.") then reads wrong in most letters: these functions tell so and say the fix.
// Nothing here changes an answer: the fix is offered, and the user takes it or not.

#include "generation/Substitution.h"
#include "model/Catalogue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillomat {

// Where one placeholder stands in its template.
enum class SentencePlace
{
    Opening,    // nothing of the sentence comes before it
    AfterColon, // after a colon: a fragment reads in small letters there, a sentence may keep its capital
    Middle,     // after a word or a comma
};

struct PlaceholderContext
{
    SentencePlace place = SentencePlace::Opening;
    bool sentenceGoesOn = false; // words or punctuation follow it in the same sentence
};

// The placeholder of `length` bytes at `offset` of a template in `form`, read in its
// surroundings: tags of an HTML template count as breaks (a paragraph, a heading, a list
// item, a line break) or as nothing (bold, a link), quotes and brackets around it as nothing.
PlaceholderContext placeholderContext(std::string_view text, std::size_t offset, std::size_t length,
                                      PlaceholderForm form);

// How the chosen letters use one answer, counted over its placeholders.
struct ContextCount
{
    std::size_t opening = 0; // places where it opens a sentence
    std::size_t colon = 0;   // places after a colon
    std::size_t middle = 0;  // places in the middle of a sentence
    std::size_t goesOn = 0;  // places where the sentence goes on after it
    std::size_t ends = 0;    // places where the sentence, paragraph or item ends with it

    void add(const PlaceholderContext& context)
    {
        ++(context.place == SentencePlace::Opening      ? opening
           : context.place == SentencePlace::AfterColon ? colon
                                                        : middle);
        ++(context.sentenceGoesOn ? goesOn : ends);
    }
    std::size_t places() const { return opening + colon + middle; }
};

// True for an answer written as a sentence: it ends in a full stop, "!" or "?". After a colon
// a sentence may start with its capital; a fragment reads in small letters.
bool isSentence(std::string_view answer);

// Answers that are names keep their capital wherever they stand: the product, the names the
// seller goes by, the sales address, the made-up name and place of the testimony letter.
bool isNameAnswer(Field field);

// The answer, without its blanks around, with its first letter lowered, when it starts with a
// capital that a sentence's middle would not have: not "I", an acronym ("SEO"), a word with
// another capital or a digit ("McKay", "3D"), or an answer of several words that are all
// capitalised ("Small Firm Bookkeeping", small words such as "for" aside). Nothing otherwise.
std::optional<std::string> loweredFirstLetter(std::string_view answer);

// The answer without its final full stop, when it ends in one: not an ellipsis, nor an
// abbreviation such as "etc." or "Inc.". Nothing otherwise.
std::optional<std::string> withoutFinalStop(std::string_view answer);

// A count written in the answer: its first word, in figures ("5") or in words ("five",
// "Twelve", zero to twenty). Nothing when the answer does not start with one.
struct StatedNumber
{
    std::size_t value = 0;
    std::size_t offset = 0, length = 0; // where the number is written in the answer
    bool inWords = false;
};
std::optional<StatedNumber> statedNumber(std::string_view answer);

// The answer with its stated number replaced by `value`, written as it was: in words (with
// the same first-letter case) up to twenty, in figures otherwise. A number changed to or from
// one takes its noun along: "5 bonuses" becomes "1 bonus", "one free bonus" "3 free bonuses".
std::string withNumber(std::string_view answer, const StatedNumber& stated, std::size_t value);

} // namespace quillomat
