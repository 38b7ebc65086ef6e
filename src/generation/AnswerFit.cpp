/*
 * Judges from the bytes around a placeholder where in its sentence it stands, and from the text of
 * an answer how that answer could be changed to fit. The context side scans backwards for what
 * comes before and forwards for what comes after, stepping over blanks, quotes and, in HTML, the
 * tags and entities that leave a sentence whole. The answer side knows ASCII letters only, and its
 * functions for lowering, stripping and reading a number return nothing when the answer does not
 * qualify. withNumber must get the very answer that statedNumber read, because it cuts by the
 * offset and length found there.
 */
#include "AnswerFit.h"

#include "model/Ascii.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillomat {

namespace {

// Line breaks are left out on purpose: in a text template they end a sentence, and only the HTML
// scans treat them as blanks.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// Tags that end a sentence's run of words: what follows is a new paragraph, cell, heading,
// list item or line.
bool isBreakingTag(std::string_view name)
{
    static constexpr std::array<std::string_view, 24> kBreaking{
        "p",  "br", "li",  "ul",    "ol",         "h1",   "h2",    "h3", "h4", "h5", "h6",      "td",
        "th", "tr", "div", "title", "blockquote", "body", "table", "hr", "dd", "dt", "section", "head"};
    return std::any_of(kBreaking.begin(), kBreaking.end(),
                       [name](std::string_view tag) { return asciiEqualIgnoreCase(tag, name); });
}

// The name of the tag that spans [open, close]: "<p class=x>" and "</p>" are both "p".
std::string_view tagName(std::string_view text, std::size_t open, std::size_t close)
{
    // The slash is skipped and digits are kept, so "</h2>" gives "h2". A tag that starts with
    // another sign, such as a comment, gives an empty name, which matches no breaking tag and is
    // stepped over.
    std::size_t start = open + 1;
    if (start < close && text[start] == '/')
        ++start;
    std::size_t end = start;
    while (end < close && (isLower(text[end]) || isUpper(text[end]) || isAsciiDigit(text[end])))
        ++end;
    return text.substr(start, end - start);
}

// Entities that stand for quotes or blanks: around an answer they change nothing of the sentence.
bool isTransparentEntity(std::string_view entity)
{
    static constexpr std::array<std::string_view, 9> kTransparent{"&quot;", "&ldquo;", "&rdquo;", "&lsquo;", "&rsquo;",
                                                                  "&nbsp;", "&#8220;", "&#8221;", "&#160;"};
    return std::any_of(kTransparent.begin(), kTransparent.end(),
                       [entity](std::string_view e) { return asciiEqualIgnoreCase(e, entity); });
}

bool isQuoteOrBracket(char c, bool before)
{
    // A bracket is passed over only on the side where it would enclose the placeholder. A ")"
    // before it belongs to earlier words and means the middle of a sentence.
    return c == '"' || c == '\'' || (before ? c == '(' || c == '[' : c == ')' || c == ']');
}

SentencePlace sentencePlace(std::string_view text, std::size_t offset, bool html)
{
    std::size_t i = offset;
    // i stands one past the character under test. In the HTML text "Get <b>&quot;" before a
    // placeholder, the entity, the tag and the blank are stepped over in turn, and the "t" of
    // "Get" decides for Middle.
    while (i > 0) {
        const char c = text[i - 1];
        if (isBlank(c) || (html && isLineBreak(c)) || isQuoteOrBracket(c, true)) {
            --i;
            continue;
        }
        // In HTML the line breaks were already passed as blanks above, so this is reached for text
        // templates only.
        if (isLineBreak(c))
            return SentencePlace::Opening; // a text template's paragraph, heading or item starts on its own line
        if (html && c == '>') {
            const std::size_t open = text.rfind('<', i - 1);
            if (open == std::string_view::npos)
                return SentencePlace::Middle;
            if (isBreakingTag(tagName(text, open, i - 1)))
                return SentencePlace::Opening;
            i = open;
            continue;
        }
        if (html && c == ';') {
            const std::size_t amp = text.rfind('&', i - 1);
            // i - amp is the length of the entity with both its ends. The longest one listed has 7
            // characters, so the limit rules out an "&" further back that has nothing to do with
            // this semicolon.
            if (amp != std::string_view::npos && i - amp <= 8 && isTransparentEntity(text.substr(amp, i - amp))) {
                i = amp;
                continue;
            }
            // Another entity, such as "&amp;", is a written character, and the semicolon may also
            // be plain punctuation: both belong to the sentence.
            return SentencePlace::Middle;
        }
        if (c == '.' || c == '!' || c == '?')
            return SentencePlace::Opening;
        if (c == ':')
            return SentencePlace::AfterColon;
        // A bullet that starts its line opens a list item.
        if (!html && (c == '*' || c == '-')) {
            // j goes back over the indentation before the mark. "  * " at the start of a line
            // opens an item, while the dash in "books - " has a word before it and lies in the
            // middle.
            std::size_t j = i - 1;
            while (j > 0 && isBlank(text[j - 1]))
                --j;
            return j == 0 || isLineBreak(text[j - 1]) ? SentencePlace::Opening : SentencePlace::Middle;
        }
        return SentencePlace::Middle; // a word, a comma, a dash
    }
    return SentencePlace::Opening;
}

bool sentenceGoesOn(std::string_view text, std::size_t end, bool html)
{
    std::size_t i = end;
    while (i < text.size()) {
        const char c = text[i];
        if (isBlank(c) || (html && isLineBreak(c)) || isQuoteOrBracket(c, false)) {
            ++i;
            continue;
        }
        if (isLineBreak(c))
            return false;
        if (html && c == '<') {
            const std::size_t close = text.find('>', i);
            // A "<" that is never closed is taken as text, so something does follow.
            if (close == std::string_view::npos)
                return true;
            if (isBreakingTag(tagName(text, i, close)))
                return false;
            i = close + 1;
            continue;
        }
        if (html && c == '&') {
            const std::size_t semi = text.find(';', i);
            // The same limit as in the backward scan: at most 8 characters, counting "&" and ";".
            if (semi != std::string_view::npos && semi - i < 8 && isTransparentEntity(text.substr(i, semi - i + 1))) {
                i = semi + 1;
                continue;
            }
        }
        // Any other character counts, a full stop included: in "<product>." the template supplies
        // the stop, so one at the end of the answer would be doubled.
        return true;
    }
    return false;
}

std::vector<std::string_view> words(std::string_view text)
{
    // The words are views into text and last only as long as it does. None is empty, which is what
    // lets callers read front() of each.
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start)
            result.push_back(text.substr(start, i - start));
    }
    return result;
}

// Words a title leaves in small letters.
bool isSmallWord(std::string_view word)
{
    // The comparison minds the case. A capitalised "The" is not found here, but passes the title
    // test by its capital.
    static constexpr std::array<std::string_view, 16> kSmall{"a",  "an", "and", "the", "or",   "for", "of",  "in",
                                                             "on", "to", "at",  "by",  "with", "nor", "but", "&"};
    return std::any_of(kSmall.begin(), kSmall.end(), [word](std::string_view w) { return w == word; });
}

// The index is the value: kNumberWords[5] is "five". Both reading and writing numbers rely on it,
// so the order must stay and words can only be added at the end.
constexpr std::array<std::string_view, 21> kNumberWords{
    "zero",     "one",     "two",     "three",     "four",     "five",     "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};

} // namespace

PlaceholderContext placeholderContext(std::string_view text, std::size_t offset, std::size_t length,
                                      PlaceholderForm form)
{
    const bool html = form == PlaceholderForm::Html;
    return {sentencePlace(text, offset, html), sentenceGoesOn(text, offset + length, html)};
}

bool isSentence(std::string_view answer)
{
    const std::string_view text = trimmed(answer, " \t");
    return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

bool isNameAnswer(Field field)
{
    switch (field) {
    case Field::Product:
    case Field::Site:
    case Field::Location:
    case Field::webpage:
    case Field::testimony_letter_name:
    case Field::testimony_letter_location:
        return true;
    default:
        return false;
    }
}

namespace {

// Days and months keep their capital in English wherever they stand ("until Friday 31 May").
bool isCalendarName(std::string_view word)
{
    // Cuts whatever follows the last small letter, so that "Friday," and "May." match. A word all
    // in capitals is cut down to nothing and matches no name.
    while (!word.empty() && !isLower(word.back()))
        word.remove_suffix(1);
    static constexpr std::array<std::string_view, 19> kNames{
        "Monday",  "Tuesday", "Wednesday", "Thursday", "Friday",   "Saturday", "Sunday",
        "January", "February", "March",    "April",    "May",      "June",     "July",
        "August",  "September", "October", "November", "December"};
    return std::find(kNames.begin(), kNames.end(), word) != kNames.end();
}

} // namespace

std::optional<std::string> loweredFirstLetter(std::string_view answer)
{
    const std::string_view text = trimmed(answer, " \t");
    const std::vector<std::string_view> all = words(text);
    // The emptiness test must come first, as a blank answer has no front().
    if (all.empty() || !isUpper(all.front().front()))
        return std::nullopt;
    const std::string_view first = all.front();
    if (first == "I" || first.starts_with("I'") || isCalendarName(first))
        return std::nullopt;
    // The first letter is known to be a capital and is left out of the test. "Wi-Fi" is stopped by
    // its second capital.
    if (std::any_of(first.begin() + 1, first.end(), [](char c) { return isUpper(c) || isAsciiDigit(c); }))
        return std::nullopt;
    // A single word would pass as a title by its capital alone, so "Bookkeeping" skips this test
    // and is lowered. Of several words, one that starts small and is not a small title word
    // settles it: "Better books for shops" is no title because of "books", whereas "Small Firm 2
    // Go" is one and stays.
    if (all.size() > 1 && std::all_of(all.begin(), all.end(), [](std::string_view word) {
            return isUpper(word.front()) || isSmallWord(word) || !isLower(word.front());
        }))
        return std::nullopt;
    std::string result(text);
    result.front() = asciiLower(result.front());
    return result;
}

std::optional<std::string> withoutFinalStop(std::string_view answer)
{
    const std::string_view text = trimmed(answer, " \t");
    // The length test keeps a lone "." from becoming an empty answer and makes the look at the
    // last but one character valid.
    if (text.size() < 2 || text.back() != '.' || text[text.size() - 2] == '.')
        return std::nullopt;
    const std::vector<std::string_view> all = words(text);
    const std::string_view last = all.back();
    static constexpr std::array<std::string_view, 12> kAbbreviations{
        "etc.", "e.g.", "i.e.", "inc.", "ltd.", "co.", "corp.", "jr.", "sr.", "st.", "vs.", "approx."};
    // The whole last word is compared, with its stop and in small letters: "Smith Inc." keeps its
    // stop, "Good zinc." loses it.
    std::string lower(last);
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    if (std::find(kAbbreviations.begin(), kAbbreviations.end(), lower) != kAbbreviations.end())
        return std::nullopt;
    // "U.S.": a word with another full stop inside is an abbreviation.
    if (last.find('.') != last.size() - 1)
        return std::nullopt;
    return std::string(text.substr(0, text.size() - 1));
}

std::optional<StatedNumber> statedNumber(std::string_view answer)
{
    std::size_t start = 0;
    while (start < answer.size() && isBlank(answer[start]))
        ++start;
    std::size_t end = start;
    // The word ends at the first character that is neither a letter nor a digit: "5-part" states
    // 5, but "5th" is a single word that is no number and states nothing.
    while (end < answer.size() && (isAsciiDigit(answer[end]) || isLower(answer[end]) || isUpper(answer[end])))
        ++end;
    const std::string_view word = answer.substr(start, end - start);
    if (word.empty())
        return std::nullopt;
    if (std::all_of(word.begin(), word.end(), isAsciiDigit)) {
        // Six digits give at most 999999, which keeps the sum below from overflowing; longer
        // figures are not taken as a count.
        if (word.size() > 6)
            return std::nullopt;
        std::size_t value = 0;
        for (const char c : word)
            value = value * 10 + static_cast<std::size_t>(c - '0');
        return StatedNumber{value, start, word.size(), false};
    }
    for (std::size_t n = 0; n < kNumberWords.size(); ++n) {
        if (asciiEqualIgnoreCase(word, kNumberWords[n]))
            return StatedNumber{n, start, word.size(), true};
    }
    return std::nullopt;
}

namespace {

bool endsWithIgnoringCase(std::string_view word, std::string_view ending)
{
    // Without this test the unsigned subtraction below would wrap. The ending must be given in
    // small letters, since only the word is lowered.
    if (word.size() < ending.size())
        return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        if (asciiLower(word[word.size() - ending.size() + i]) != ending[i])
            return false;
    }
    return true;
}

// A plural noun as one thing: "bonuses" "bonus", "videos" "video", "stories" "story". Nothing
// for a word that is no plural of that kind ("plus", "class", "this").
std::optional<std::string> singular(std::string_view word)
{
    // "bonuses" passes these tests because it ends in "es"; the singular "bonus" is held back by
    // its "us".
    if (word.size() < 3 || !endsWithIgnoringCase(word, "s") || endsWithIgnoringCase(word, "ss") ||
        endsWithIgnoringCase(word, "us") || endsWithIgnoringCase(word, "is"))
        return std::nullopt;
    std::string one(word);
    // The special endings come before the plain "s": "stories" loses three letters and gains "y",
    // "boxes" loses two, and "courses" fits none of them and loses one. The case of the last
    // letter decides that of the "y", so "STORIES" gives "STORY".
    if (endsWithIgnoringCase(word, "ies")) {
        one.resize(one.size() - 3);
        one += isUpper(word.back()) ? 'Y' : 'y';
    } else if (endsWithIgnoringCase(word, "uses") || endsWithIgnoringCase(word, "sses") ||
               endsWithIgnoringCase(word, "xes") || endsWithIgnoringCase(word, "ches") ||
               endsWithIgnoringCase(word, "shes")) {
        one.resize(one.size() - 2);
    } else {
        one.resize(one.size() - 1);
    }
    return one;
}

// The noun counted by a number changed to or from one, made to agree with it: of the (up to
// three) words after the number, the first plural becomes singular for one ("1 bonus", "one free
// bonus"), and "bonus" becomes "bonuses" for more. The answer as it was when no word fits.
std::string agreeing(std::string answer, std::size_t after, bool one)
{
    std::size_t at = after;
    for (int count = 0; count < 3 && at < answer.size(); ++count) {
        while (at < answer.size() && isBlank(answer[at]))
            ++at;
        std::size_t end = at;
        while (end < answer.size() && (isLower(answer[end]) || isUpper(answer[end])))
            ++end;
        // Neither a letter nor a blank comes next, so the search ends: in "5 (free) bonuses" the
        // bracket stops it and the noun stays as it is.
        if (end == at)
            break;
        // word looks into answer itself, so it is no longer valid once answer is changed; both
        // branches that change it leave the loop at once.
        const std::string_view word = std::string_view(answer).substr(at, end - at);
        if (one) {
            if (const std::optional<std::string> single = singular(word)) {
                answer.replace(at, word.size(), *single);
                break;
            }
        } else if (word.size() == 5 && endsWithIgnoringCase(word, "bonus")) {
            // The length of 5 demands the whole word "bonus". The case of its last letter picks
            // the ending, so "BONUS" becomes "BONUSES".
            answer.insert(end, isUpper(word.back()) ? "ES" : "es");
            break;
        }
        at = end;
    }
    return answer;
}

} // namespace

std::string withNumber(std::string_view answer, const StatedNumber& stated, std::size_t value)
{
    std::string number;
    // A value past the table has no word: "twenty" changed to 21 is written "21".
    if (stated.inWords && value < kNumberWords.size()) {
        number = std::string(kNumberWords[value]);
        const std::string_view was = answer.substr(stated.offset, stated.length);
        // All capitals is tested before the first letter, because "FIVE" would pass both tests and
        // come out as "Six" instead of "SIX".
        if (std::all_of(was.begin(), was.end(), isUpper))
            std::transform(number.begin(), number.end(), number.begin(),
                           [](char c) { return static_cast<char>(c - 'a' + 'A'); });
        else if (isUpper(was.front()))
            number.front() = static_cast<char>(number.front() - 'a' + 'A');
    } else {
        number = std::to_string(value);
    }
    std::string result(answer);
    result.replace(stated.offset, stated.length, number);
    // The noun changes only when exactly one of the two numbers is 1: 5 to 3 leaves it alone, 5 to
    // 1 does not. Zero counts with the plurals.
    if ((value == 1) == (stated.value == 1))
        return result;
    // The search starts behind the number as now written, whose length may differ from the old
    // one: "five bonuses" set to 1 is "one bonuses" here, searched from position 3, and ends as
    // "one bonus".
    return agreeing(std::move(result), stated.offset + number.size(), value == 1);
}

} // namespace quillomat
