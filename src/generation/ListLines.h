#pragma once

// Repeated lines: a template line that holds a list placeholder whose number is written "#"
// ("<discovery #>", "&lt;bonus # description&gt;") is written once per item of the list it
// names, with "#" replaced by the item's number, before the substitution steps run.
//
//   <discovery #>       every item
//   <discovery #..3>    items 1 to 3 (at most the first three)
//   <discovery #4..>    item 4 and on
//   <discovery #2..5>   items 2 to 5
//
// The bonus lists start at item 3, because items 1 and 2 of Bonuses and
// BonusesDescriptions never fill anything: "<bonus 1>" and "<bonus 2>" belong to the
// one-line answers bonus_1 and bonus_2. A line that names several lists is written for
// every number that one of them has an item for; a list without that item has its
// placeholder removed from that copy. All placeholders of a line share one range: the
// first range written on the line governs it, and a plain "#" takes it.

#include "generation/Substitution.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

// Item numbers from `first` to `last` (no last: to the end of the list).
struct ItemRange
{
    std::size_t first = 1;
    std::optional<std::size_t> last;

    bool operator==(const ItemRange&) const = default;
};

// What stands between a numbered placeholder's opening and closing in place of a number:
// "#", "#..K", "#J..", "#J..K" with J and K from 1, without leading zeros, J <= K. Gives
// nothing for anything else (a plain number, "#0..", "#3..2").
std::optional<ItemRange> parseItemRange(std::string_view spec);

// "#", "#..3", "#4..", "#2..5": the range as a template writes it.
std::string rangeText(const ItemRange& range);

// The first item of a numbered step's list that can fill anything: 3 for the bonus lists
// (an earlier plain step takes the placeholders numbered 1 and 2), 1 for the others.
std::size_t firstFilledItem(std::size_t step);

// A numbered placeholder found on one line: with "#" (a list placeholder) or with a
// fixed number.
struct NumberedPlaceholder
{
    std::size_t step = 0;                           // index into substitutionSteps(); always a numbered step
    std::size_t offset = 0;                         // where it starts on its line
    std::size_t length = 0;                         // its whole length, opening to closing
    std::size_t numberOffset = 0, numberLength = 0; // the "#..K" or the digits, on the line
    std::optional<ItemRange> range;                 // as written; none for a plain "#" or a number
    std::size_t number = 0;                         // the fixed number; 0 for a list placeholder
    bool isList() const { return number == 0; }
};

// The numbered placeholders of one line, in order, found as the substitution finds
// placeholders (in `form`, without regard to case, never inside a multi-byte character).
// A fixed number below firstFilledItem() is no numbered placeholder ("<bonus 1>").
std::vector<NumberedPlaceholder> numberedPlaceholders(std::string_view line, PlaceholderForm form,
                                                      const CodePage& codePage);

// A line written once per item.
struct RepeatedLine
{
    int line = 0;                           // 1-based
    std::vector<NumberedPlaceholder> lists; // its list placeholders, in order
    ItemRange range;                        // the line's range
    bool conflictingRanges = false;         // two different ranges written on the line
};

// A placeholder with a fixed number, such as "<fact 2>".
struct FixedPlaceholder
{
    int line = 0;
    std::size_t step = 0;
    std::size_t number = 0;
};

struct TemplateLists
{
    std::vector<RepeatedLine> repeated;
    std::vector<FixedPlaceholder> fixed;
};

// Which lists a template presents on repeated lines, with which ranges, and which numbered
// placeholders it names with a fixed number. Lines end at CR LF, lone CR or lone LF.
TemplateLists templateLists(std::string_view text, PlaceholderForm form, const CodePage& codePage);

// For each of `lists.repeated` (found in `text`), whether its items stand alone in their
// frame: no line next to the item lines starts as an item of the same form does ("* <bonus 1>"
// before "* <bonus #>"). Where they stand alone, an empty list leaves its introduction with
// nothing under it.
std::vector<bool> itemsStandAlone(std::string_view text, const TemplateLists& lists, PlaceholderForm form);

// The item numbers a repeated line is written for with these answers, in order: every
// number in the line's range (and from the list's firstFilledItem()) that one of its
// lists has an item for.
std::vector<std::size_t> writtenNumbers(const RepeatedLine& line, const ProjectRecord& record);

// The template text with every repeated line written once per number of writtenNumbers()
// (each copy with "#" and its range replaced by the number, or the placeholder removed
// where its list has no such item) and not at all when there is none. Every other byte is
// kept as it is: a text without list placeholders comes back unchanged. Nothing when the
// text would pass `limit` bytes: it is refused before it is built.
std::optional<std::string> expandListLines(std::string_view text, PlaceholderForm form, const ProjectRecord& record,
                                           const CodePage& codePage, std::size_t limit = kMaxLetterBytes);

} // namespace quillomat
