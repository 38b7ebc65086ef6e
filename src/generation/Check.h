#pragma once

// The check before a run: what the letters of a project would lack or keep, and what would
// stop the run, found without writing anything. Findings are data; the front-ends word them.

#include "generation/GenerationRun.h"
#include "generation/Wording.h"
#include "model/CodePage.h"
#include "model/ProjectRecord.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillomat {

enum class FindingKind
{
    NothingChosen,      // no template kind is chosen: the run would write nothing
    OutputFolder,       // the run could not write into the output folder: see FolderProblem
    LetterNotWritable,  // an existing file under a letter's name in the output folder cannot be replaced
    TemplateUnreadable, // a template is missing or cannot be read (error says which)
    Unanswered,         // a question the chosen letters use has no answer (a list: no item)
    TooFewItems,        // a list has fewer items than some letters name by number
    UnshownItems,       // items of a list that no chosen letter shows
    KeptPlaceholder,    // a placeholder the run would leave in a letter as written
    UnsafeAddress,      // the sales address (Location) that letters use is no http:, https: or mailto: address
    LetterTooLarge,     // a letter would pass kMaxLetterBytes: error says why, as tooLargeCause() does
    ItemTooLong,        // items of a list longer than kMaxItemLength bytes, which the letters show cut
    ConflictingRanges,  // a line names two different item ranges: the first governs it, the other is ignored
    MalformedForm,      // a wording form has no "]" or repeats a label: see formProblem
    ProjectFileLetter,  // a letter would replace the project file itself (path: the letter)
    AnswerFit,          // an answer that reads wrong where the letters put it: see AnswerFitProblem
};

// How much a finding matters: the run cannot go on; a letter would lack or misstate an answer;
// or advice, the letters being whole but reading better with the suggested fix.
enum class Severity
{
    StopsTheRun,
    MissingAnswer,
    Advice,
};

enum class AnswerFitProblem
{
    CapitalStart, // a one-line answer starts with a capital where most places put it mid-sentence
    FinalStop,    // a one-line answer ends in a full stop where most places go on with the sentence
    MixedItems,   // a list's items are punctuated unlike each other (full stops, first capitals)
    ItemStops,    // every item of a list ends in a full stop where most item lines go on after the item
    BonusCount,   // the stated number of bonuses is not the number of bonuses given
};

enum class FolderProblem
{
    TemplateFolder, // the output folder is the template folder: letters would replace templates
    NotAFolder,     // a file stands where the output folder (or one of its parents) should be
    CannotCreate,   // the folder is missing and cannot be created where it should be
    NotWritable,    // the folder exists and letters cannot be written into it
};

enum class PlaceholderProblem
{
    Unknown,   // no substitution step has this name (a misspelling, for instance)
    WrongForm, // a known name in the other kind's form ("&lt;product&gt;" in a text template)
};

// One letter that uses a question or list. `numbers` (lists only) are the item numbers it
// names that the list lacks, for TooFewItems.
struct LetterUse
{
    TemplateEntry letter;
    std::vector<std::size_t> numbers{};
};

struct Finding
{
    FindingKind kind;
    std::optional<Field> field{};            // Unanswered, TooFewItems, UnshownItems, UnsafeAddress
    std::vector<LetterUse> letters{};        // Unanswered, TooFewItems, UnsafeAddress: the letters concerned
    std::size_t itemCount = 0;               // TooFewItems, UnshownItems: how many items the list has
    std::vector<std::size_t> numbers{};      // TooFewItems: every number named past itemCount; UnshownItems: the
                                             // items not shown; ItemTooLong: the items too long
    std::optional<TemplateEntry> letter{};   // TemplateUnreadable, KeptPlaceholder, LetterNotWritable, LetterTooLarge,
                                             // ProjectFileLetter,
                                             // ConflictingRanges, MalformedForm
    int line = 0;                            // KeptPlaceholder, ConflictingRanges, MalformedForm: 1-based line of
                                             // the template
    std::string placeholder{};               // KeptPlaceholder: as written in the template; ConflictingRanges: the
                                             // placeholder whose range is ignored
    std::string answer{};                    // UnsafeAddress: the address as answered
    PlaceholderProblem placeholderProblem{}; // KeptPlaceholder
    FolderProblem folderProblem{};           // OutputFolder
    std::filesystem::path path{};            // OutputFolder, LetterNotWritable, TemplateUnreadable, LetterTooLarge,
                                             // ProjectFileLetter
    std::error_code error{};                 // the system's reason, where there is one
    AnswerFitProblem fit{};                  // AnswerFit
    WordingProblem::Kind formProblem{};      // MalformedForm
    std::size_t places = 0;                  // AnswerFit, one-line answers: the placeholders of the chosen letters
    std::size_t placesAgainst = 0;           // ... of which put it mid-sentence (CapitalStart) or go on (FinalStop)
    std::size_t withStop = 0, withoutStop = 0;  // MixedItems: items that end in a full stop, and that do not
    std::size_t capitalised = 0, lowercase = 0; // MixedItems: items that start with a capital, and with a small letter
    std::string fixedAnswer{};                  // AnswerFit: the whole answer after the suggested fix
};

// Checks what a run with the same record and settings would meet. Reads every chosen
// template once and writes nothing. Findings come in this order: what stops the run
// (nothing chosen, output folder, letter files, templates), then the questions and lists in
// record order (for one list: Unanswered, TooFewItems, UnshownItems, AnswerFit), then kept
// placeholders by letter and line. No findings means the run would write every letter whole
// and every answer reads as it should where it lands.
//
// An empty list is Unanswered only where a letter would show an empty frame: where it names
// an item by number, or where its item lines stand alone between their neighbours (an
// introduction and then nothing). Item lines that follow other items of the same form (the
// bonus lines after "* <bonus 1>" and "* <bonus 2>") leave no frame empty.
//
// Whether an answer opens a sentence or lands mid-sentence, and whether the sentence goes
// on after it, is read from the same pass over the chosen templates, at no extra read.
std::vector<Finding> checkProject(const ProjectRecord& record, const RunSettings& settings, const CodePage& codePage);

// True for an answer that says nothing: empty, or blanks and tabs only.
bool isUnanswered(std::string_view answer);

// True for an address a link may safely lead to: one that starts, after blanks, with
// "http:", "https:" or "mailto:" in any letter case.
bool isLinkAddress(std::string_view address);

// True when the finding concerns the run itself rather than the letters' content: the run
// would stop or write nothing.
bool stopsTheRun(const Finding& finding);

// What stops the run stops it; what a letter would lack or keep as a placeholder, or misstate,
// is a missing answer; an answer-fit finding about how an answer reads is advice.
Severity severity(const Finding& finding);

// True for a finding that has a suggested fix: the fix replaces the answer of finding.field
// with finding.fixedAnswer.
bool hasFix(const Finding& finding);

// Takes the suggested fix into the record. Nothing else changes the answers: the letters
// always use them as stored.
void applyFix(ProjectRecord& record, const Finding& finding);

// The letter numbers among `letters`, each once, in increasing order: a letter is one number
// whether its HTML form, its text form or both are chosen.
std::vector<int> letterNumbers(const std::vector<LetterUse>& letters);

} // namespace quillomat
