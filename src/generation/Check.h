#pragma once

// The check before a run: what the letters of a project would lack or keep, and what would
// stop the run, found without writing anything. Findings are data; the front-ends word them.

#include "CodePage.h"
#include "GenerationRun.h"
#include "ProjectRecord.h"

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
    ProjectFileLetter,  // a letter would replace the project file itself (path: the letter)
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
                                             // ConflictingRanges
    int line = 0;                            // KeptPlaceholder, ConflictingRanges: 1-based line of the template
    std::string placeholder{};               // KeptPlaceholder: as written in the template; ConflictingRanges: the
                                             // placeholder whose range is ignored
    std::string answer{};                    // UnsafeAddress: the address as answered
    PlaceholderProblem placeholderProblem{}; // KeptPlaceholder
    FolderProblem folderProblem{};           // OutputFolder
    std::filesystem::path path{};            // OutputFolder, LetterNotWritable, TemplateUnreadable, LetterTooLarge,
                                             // ProjectFileLetter
    std::error_code error{};                 // the system's reason, where there is one
};

// Checks what a run with the same record and settings would meet. Reads every chosen
// template once and writes nothing. Findings come in this order: what stops the run
// (nothing chosen, output folder, letter files, templates), then the questions and lists in
// record order (for one list: Unanswered, TooFewItems, UnshownItems), then kept placeholders
// by letter and line. No findings means the run would write every letter whole.
std::vector<Finding> checkProject(const ProjectRecord& record, const RunSettings& settings, const CodePage& codePage);

// True for an answer that says nothing: empty, or blanks and tabs only.
bool isUnanswered(std::string_view answer);

// True for an address a link may safely lead to: one that starts, after blanks, with
// "http:", "https:" or "mailto:" in any letter case.
bool isLinkAddress(std::string_view address);

// True when the finding concerns the run itself rather than the letters' content: the run
// would stop or write nothing.
bool stopsTheRun(const Finding& finding);

// The letter numbers among `letters`, each once, in increasing order: a letter is one number
// whether its HTML form, its text form or both are chosen.
std::vector<int> letterNumbers(const std::vector<LetterUse>& letters);

} // namespace quillomat
