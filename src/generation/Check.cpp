/*
 * Rehearses a run in memory and returns what would stop it or spoil its letters, as a list of
 * findings. checkProject settles the output folder and tests it first, then reads the chosen
 * templates one after another, scans each for the answers it uses and fills it as a trial. The
 * scans share one Uses array, indexed by field, and addFieldFindings compares it with the record
 * once the last template is in, because a finding names all the letters it concerns. The public
 * functions after it sort findings by weight, test answers and take a suggested fix into the
 * record.
 */
#include "Check.h"

#include "generation/AnswerFit.h"
#include "generation/CheckAnswerFit.h"
#include "generation/ListLines.h"
#include "generation/OutputFolder.h"
#include "generation/PlaceholderScan.h"
#include "generation/Substitution.h"
#include "generation/Wording.h"
#include "model/Ascii.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <new>
#include <set>

namespace quillomat {

namespace fs = std::filesystem;

namespace {

// What the chosen letters ask of one question or list.
struct FieldUse
{
    std::vector<LetterUse> letters;     // every letter that uses it, numbers = its fixed numbers
    std::set<std::size_t> fixedNumbers; // lists: every fixed number some letter names
    // First and last item number of a line, both included; no last number means the range runs to
    // the end of the list.
    std::vector<std::pair<std::size_t, std::optional<std::size_t>>> ranges; // lists: ranges of item lines
    std::vector<LetterUse> emptyFrames; // lists: letters whose item lines stand alone in their frame
    // Filled for lists as well, from the placeholders on their item lines, so that addItemStops
    // can tell whether those lines go on after the item.
    ContextCount context;               // one-line answers: where the placeholders stand
};

using Uses = std::array<FieldUse, kFieldCount>;

FieldUse& useOf(Uses& uses, Field field)
{
    return uses[static_cast<std::size_t>(indexOf(field))];
}

// Finds or adds the entry of one letter, comparing it with the last entry alone. That is enough
// while each template is scanned to its end before the next begins; mixing two templates would
// list a letter twice. The reference holds until the next letter is added to the same FieldUse.
LetterUse& letterUse(FieldUse& use, const TemplateEntry& letter)
{
    if (use.letters.empty() || use.letters.back().letter.number != letter.number ||
        use.letters.back().letter.kind != letter.kind)
        use.letters.push_back({letter, {}});
    return use.letters.back();
}

bool isTextTemplate(const TemplateEntry& entry)
{
    return entry.kind == TemplateKind::Text;
}

// Line `number` (from 1) of a text, without its line break; lines end at CR LF, lone CR or lone LF.
std::string_view lineOf(std::string_view text, int number)
{
    // For "a\r\nb" and number 2, the break is found at 1 and, being a pair, moves start to 3,
    // which gives "b". A number past the last line gives an empty view.
    std::size_t start = 0;
    for (int n = 1; n < number && start < text.size(); ++n) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            return {};
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    const std::size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Notes what one template uses and which placeholders it would keep. Lists come from the
// template's item lines and fixed numbers, as the run's list expansion reads them.
void scanTemplate(const TemplateEntry& entry, std::string_view templateBytes, const ProjectRecord& record,
                  const CodePage& codePage, Uses& uses, std::vector<Finding>& kept)
{
    const PlaceholderForm form = isTextTemplate(entry) ? PlaceholderForm::Text : PlaceholderForm::Html;
    // Read from the template as written, before any wording is chosen, so a malformed form is
    // reported whatever the answers are.
    for (const WordingProblem& problem : wordingProblems(templateBytes, form, codePage)) {
        Finding finding{FindingKind::MalformedForm};
        finding.letter = entry;
        finding.line = problem.line;
        finding.formProblem = problem.kind;
        kept.push_back(std::move(finding));
    }
    // Only the wording the answers choose counts: a sentence left out for an empty answer
    // neither misses that answer nor keeps a placeholder. Left-out lines keep their line
    // breaks, so that every finding names the template's own line.
    const std::string chosen = chooseWording(templateBytes, form, record, codePage, LeftOutLines::Keep);
    // A view into the local string above. Findings outlive this function, so the placeholder text
    // they carry is copied into strings of their own.
    const std::string_view bytes = chosen;
    const TemplateLists lists = templateLists(bytes, form, codePage);
    for (const RepeatedLine& line : lists.repeated) {
        if (!line.conflictingRanges)
            continue;
        for (const NumberedPlaceholder& p : line.lists) {
            // Placeholders without a range, or with the range that governs the line, agree with
            // it; the first one that differs is reported.
            if (!p.range || *p.range == line.range)
                continue;
            Finding finding{FindingKind::ConflictingRanges};
            finding.letter = entry;
            finding.line = line.line;
            // These offsets count from the start of the line, hence the detour through lineOf. The
            // offsets from scanPlaceholders further down count from the start of the whole text.
            finding.placeholder = std::string(lineOf(bytes, line.line).substr(p.offset, p.length));
            kept.push_back(std::move(finding));
            // One finding for a line is enough, even when several of its placeholders disagree
            // with the governing range.
            break;
        }
    }
    for (const ScannedPlaceholder& p : scanPlaceholders(bytes, form, codePage)) {
        // A placeholder that stays as written takes no answer, so it is reported here and skipped
        // before it can count as a use of its question.
        if (!p.step || p.wrongForm) {
            Finding finding{FindingKind::KeptPlaceholder};
            finding.letter = entry;
            finding.line = p.line;
            finding.placeholder = std::string(bytes.substr(p.offset, p.length));
            finding.placeholderProblem = p.step ? PlaceholderProblem::WrongForm : PlaceholderProblem::Unknown;
            kept.push_back(std::move(finding));
            continue;
        }
        const SubstitutionStep& step = substitutionSteps()[*p.step];
        if (!step.numbered) {
            FieldUse& use = useOf(uses, step.answer);
            // Called for its side effect: the letter is entered once, however often it uses the
            // answer. The context below is counted for each placeholder, so three uses in one
            // letter are three places.
            letterUse(use, entry);
            use.context.add(placeholderContext(bytes, p.offset, p.length, form));
        } else if (p.itemLine) {
            // How an item line goes on after its item ("* <bonus #>: <bonus # description>").
            useOf(uses, step.answer).context.add(placeholderContext(bytes, p.offset, p.length, form));
        }
    }

    // Runs parallel to lists.repeated: alone[r] belongs to the line at the same index.
    const std::vector<bool> alone = itemsStandAlone(bytes, lists, form);
    for (std::size_t r = 0; r < lists.repeated.size(); ++r) {
        const RepeatedLine& line = lists.repeated[r];
        const bool framed = alone[r];
        for (const NumberedPlaceholder& p : line.lists) {
            FieldUse& use = useOf(uses, substitutionSteps()[p.step].answer);
            letterUse(use, entry);
            // The start is raised to the first item this step fills: a line from 1 whose step
            // starts at 3 is kept as from 3. A line for 1 to 2 then becomes 3 to 2, which matches
            // no item.
            use.ranges.push_back({std::max(line.range.first, firstFilledItem(p.step)), line.range.last});
            // The same last-entry comparison as in letterUse, so a letter with several framed item
            // lines is entered once.
            if (framed && (use.emptyFrames.empty() || use.emptyFrames.back().letter.number != entry.number ||
                           use.emptyFrames.back().letter.kind != entry.kind))
                use.emptyFrames.push_back({entry, {}});
        }
    }
    for (const FixedPlaceholder& fixed : lists.fixed) {
        FieldUse& use = useOf(uses, substitutionSteps()[fixed.step].answer);
        // A number the letter names twice is stored twice here; addFieldFindings removes the
        // repeats when it looks for missing items. The set below joins the numbers of all letters.
        letterUse(use, entry).numbers.push_back(fixed.number);
        use.fixedNumbers.insert(fixed.number);
    }
}

fs::path withoutTrailingSeparator(const fs::path& folder)
{
    // "a/out/" has an empty file name and becomes "a/out", so that parent_path() steps up to "a"
    // and not to the same folder again. A root folder is its own parent and stays as it is.
    return folder.has_filename() ? folder : folder.parent_path();
}

Finding folderFinding(FolderProblem problem, const fs::path& path, std::error_code error)
{
    Finding finding{FindingKind::OutputFolder};
    finding.folderProblem = problem;
    finding.path = path;
    finding.error = error;
    return finding;
}

// What writing the letters into `folder` would meet, found without creating or writing anything.
void checkOutputFolder(const fs::path& folder, const fs::path& templateFolder,
                       const std::vector<TemplateEntry>& templates, const std::optional<fs::path>& projectFile,
                       std::vector<Finding>& findings)
{
    // With an error code passed in, status() reports failure without throwing. An unknown status
    // is neither a directory nor existing, so such a failure falls through to the test of ec
    // below.
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status)) {
        // The folder tests run from the broadest to the narrowest and stop at the first that
        // fails; single letter files are looked at only once the folder as a whole will do.
        if (sameFolder(folder, templateFolder)) {
            findings.push_back(folderFinding(FolderProblem::TemplateFolder, folder, {}));
            return;
        }
        if (const std::error_code denied = folderWriteAccess(folder)) {
            findings.push_back(folderFinding(FolderProblem::NotWritable, folder, denied));
            return;
        }
        if (const std::optional<TemplateEntry> over = letterOverProjectFile(folder, templates, projectFile)) {
            Finding finding{FindingKind::ProjectFileLetter};
            finding.letter = *over;
            finding.path = (folder / over->fileName()).lexically_normal();
            findings.push_back(std::move(finding));
            return;
        }
        // Unlike the folder problems, these do not end the check: every letter file that cannot be
        // replaced gets its own finding.
        for (const TemplateEntry& entry : templates) {
            const fs::path letter = folder / entry.fileName();
            if (const std::error_code refused = replaceableFile(letter)) {
                Finding finding{FindingKind::LetterNotWritable};
                finding.letter = entry;
                finding.path = letter;
                finding.error = refused;
                findings.push_back(std::move(finding));
            }
        }
        return;
    }
    if (fs::exists(status)) {
        findings.push_back(
            folderFinding(FolderProblem::NotAFolder, folder, std::make_error_code(std::errc::not_a_directory)));
        return;
    }
    // A missing folder is no problem yet. "Not a directory" also passes on, because it means a
    // file stands somewhere above, and the climb below finds where.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        findings.push_back(folderFinding(FolderProblem::CannotCreate, folder, ec));
        return;
    }
    // Missing: the run creates it and its missing parents under the nearest folder that exists.
    for (fs::path parent = folder.parent_path(); !parent.empty(); parent = parent.parent_path()) {
        // For "a/b/out" where only "a" exists, the climb tries "a/b", then "a", tests write access
        // there and stops. The nearest existing folder decides, since the missing ones would be
        // created inside it.
        const fs::file_status above = fs::status(parent, ec);
        if (fs::is_directory(above)) {
            if (const std::error_code denied = folderWriteAccess(parent))
                findings.push_back(folderFinding(FolderProblem::CannotCreate, folder, denied));
            return;
        }
        if (fs::exists(above)) {
            findings.push_back(
                folderFinding(FolderProblem::NotAFolder, folder, std::make_error_code(std::errc::not_a_directory)));
            return;
        }
        // A root is its own parent, so without this test the climb would never end.
        if (parent == parent.parent_path())
            break;
    }
}

// Goes through the catalogue in order, so findings about questions and lists follow that order and
// not the order of the letters.
void addFieldFindings(const ProjectRecord& record, const Uses& uses, std::vector<Finding>& findings)
{
    for (const FieldInfo& info : catalogue()) {
        const FieldUse& use = uses[static_cast<std::size_t>(indexOf(info.field))];
        // A question no letter uses is passed over, and so is an unused empty list. An unused list
        // that has items goes on, because those items are then reported as not shown.
        if (use.letters.empty() && (info.kind != FieldKind::List || record.itemCount(info.field) == 0))
            continue;
        if (info.kind != FieldKind::List) {
            const bool unanswered = isUnanswered(record.text(info.field));
            // The sales address goes into the letters' links: a "javascript:" address, or one
            // without its scheme that a browser takes as a file beside the letter, is worth a word.
            if (unanswered || (info.field == Field::Location && !isLinkAddress(record.text(info.field)))) {
                Finding finding{unanswered ? FindingKind::Unanswered : FindingKind::UnsafeAddress, info.field};
                // Copies the letters without their item numbers, which have a meaning only for
                // lists.
                for (const LetterUse& letter : use.letters)
                    finding.letters.push_back({letter.letter, {}});
                if (!unanswered)
                    finding.answer = record.text(info.field);
                findings.push_back(std::move(finding));
            }
            // A blank answer has no wording to judge, so the fit tests and the bonus count are
            // left to answers that say something.
            if (!unanswered)
                detail::addLineFit(record, info.field, use.context, use.letters, findings);
            if (info.field == Field::number_of_bonuses && !unanswered)
                detail::addBonusCount(record, use.letters, findings);
            continue;
        }

        // The items must be views into the very string that text refers to below: the length test
        // subtracts their addresses to find where each item ends.
        const std::vector<std::string_view> items = record.items(info.field);
        const std::size_t count = items.size();
        Finding tooLong{FindingKind::ItemTooLong, info.field};
        tooLong.itemCount = count;
        const std::string& text = record.text(info.field);
        for (std::size_t n = 1; n <= count; ++n) {
            // An item was cut from its line only when the line goes on past it.
            const std::string_view item = items[n - 1];
            const std::size_t end = static_cast<std::size_t>(item.data() - text.data()) + item.size();
            // If "abcdef" was cut to "abc", the item ends at 3, where the text has "d", so it was
            // too long. Uncut it ends at 6, at the line break or the end of the text.
            if (end < text.size() && text[end] != '\r')
                tooLong.numbers.push_back(n);
        }
        if (count == 0) {
            // Item lines of an empty list are left out; only a frame left with nothing in it,
            // or an item named by its number, shows that something is missing.
            Finding finding{FindingKind::Unanswered, info.field};
            // Letters are matched by number and kind together, because the HTML and the text form
            // of one letter share a number and may frame the list differently.
            for (const LetterUse& letter : use.letters) {
                const bool framed =
                    !letter.numbers.empty() ||
                    std::any_of(use.emptyFrames.begin(), use.emptyFrames.end(), [&letter](const LetterUse& framedUse) {
                        return framedUse.letter.number == letter.letter.number &&
                               framedUse.letter.kind == letter.letter.kind;
                    });
                if (framed)
                    finding.letters.push_back({letter.letter, {}});
            }
            if (!finding.letters.empty())
                findings.push_back(std::move(finding));
            continue;
        }

        Finding tooFew{FindingKind::TooFewItems, info.field};
        tooFew.itemCount = count;
        for (const LetterUse& letter : use.letters) {
            // A set, so that each missing number appears once and in order: with 3 items, a letter
            // naming 2, 5 and 5 lacks just 5.
            std::set<std::size_t> missing;
            for (const std::size_t n : letter.numbers) {
                if (n > count)
                    missing.insert(n);
            }
            if (!missing.empty())
                tooFew.letters.push_back({letter.letter, {missing.begin(), missing.end()}});
        }
        for (const std::size_t n : use.fixedNumbers) {
            if (n > count)
                tooFew.numbers.push_back(n);
        }
        // Testing the letters covers the numbers too, since both are gathered from the same fixed
        // placeholders.
        if (!tooFew.letters.empty())
            findings.push_back(std::move(tooFew));
        if (!tooLong.numbers.empty())
            findings.push_back(std::move(tooLong));

        // Items 1 and 2 of the bonus lists never fill anything (the one-line bonus answers
        // take their placeholders), so only the items from the first one a letter can show count.
        const std::size_t first = firstItemShown(info.field);
        Finding unshown{FindingKind::UnshownItems, info.field};
        unshown.itemCount = count;
        // With 7 items, first at 1, one range from 1 to 4 and a fixed number 6, items 5 and 7 are
        // reported. Blank items are passed over, as there is nothing in them to show.
        for (std::size_t n = first; n <= count; ++n) {
            if (isUnanswered(items[n - 1]) || use.fixedNumbers.contains(n))
                continue;
            const bool inRange = std::any_of(use.ranges.begin(), use.ranges.end(), [n](const auto& range) {
                return n >= range.first && (!range.second || n <= *range.second);
            });
            if (!inRange)
                unshown.numbers.push_back(n);
        }
        if (!unshown.numbers.empty())
            findings.push_back(std::move(unshown));
        // How items read depends on the letters around them, so a list that no letter uses is not
        // judged.
        if (!use.letters.empty()) {
            detail::addItemsFit(record, info.field, findings);
            detail::addItemStops(record, info.field, use.context, findings);
        }
    }
}

} // namespace

std::vector<Finding> checkProject(const ProjectRecord& record, const RunSettings& settings, const CodePage& codePage)
{
    std::vector<Finding> findings;
    // Templates given in the settings take the place of those the record chooses.
    const std::vector<TemplateEntry> templates = settings.templates ? *settings.templates : templateList(record);
    // Without templates there is no letter to place or fill, so not even the output folder is
    // looked at.
    if (templates.empty()) {
        findings.push_back({FindingKind::NothingChosen});
        return findings;
    }

    std::error_code ec;
    const fs::path output = withoutTrailingSeparator(
        settings.outputFolder ? fs::absolute(*settings.outputFolder, ec)
                              : letterFolder(record.text(Field::OutputDirectory), settings.projectFile,
                                             settings.documentsFolder, settings.untitledName));
    const fs::path templateFolder = fs::absolute(settings.templateFolder, ec);
    checkOutputFolder(output, templateFolder, templates, settings.projectFile, findings);

    Uses uses;
    // Held apart from the other findings until the end, because scanning finds these before the
    // questions and lists can be judged, yet they are to be listed after them.
    std::vector<Finding> kept;
    // Every letter is filled as the run fills it, one kind's answers made ready at a time, so
    // that a letter the run would refuse is found here and not half-way through a run.
    std::unique_ptr<SubstitutionPlan> plan;
    // Empty at first, so it differs from any kind and the first readable template builds the plan.
    // Later templates of the same kind share it.
    std::optional<TemplateKind> planKind;
    for (const TemplateEntry& entry : templates) {
        const fs::path path = templateFolder / entry.fileName();
        std::string bytes;
        try {
            bytes = readFile(path);
        } catch (const FileError& error) {
            // An unreadable template adds nothing to uses, so a question that it alone asks brings
            // no finding of its own. The other templates are still checked.
            Finding finding{FindingKind::TemplateUnreadable};
            finding.letter = entry;
            finding.path = path;
            finding.error = error.code();
            findings.push_back(std::move(finding));
            continue;
        }
        scanTemplate(entry, bytes, record, codePage, uses, kept);
        const PlaceholderForm form = isTextTemplate(entry) ? PlaceholderForm::Text : PlaceholderForm::Html;
        bool fits = false;
        try {
            if (planKind != entry.kind) {
                // Frees the old plan before the new one is built, so that the two are never in
                // memory together.
                plan.reset();
                plan = std::make_unique<SubstitutionPlan>(form, record, codePage);
                planKind = entry.kind;
            }
            // The filled letter is thrown away; only whether there is one counts. Running out of
            // memory leaves fits false and is reported like a letter that is refused for its size.
            fits = letterBytes(bytes, entry.kind, record, *plan, codePage).has_value();
        } catch (const std::bad_alloc&) {
        }
        if (!fits) {
            Finding finding{FindingKind::LetterTooLarge};
            finding.letter = entry;
            finding.path = path;
            finding.error = tooLargeCause(bytes, entry.kind, record, codePage);
            findings.push_back(std::move(finding));
        }
    }

    // Must follow the loop: until every template is scanned, the letters, ranges and fixed numbers
    // of a field are incomplete, and items shown by a later letter would be reported as not shown.
    addFieldFindings(record, uses, findings);
    findings.insert(findings.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    return findings;
}

bool isUnanswered(std::string_view answer)
{
    // An empty answer gives npos as well. Line breaks are not blanks here, so a text of "\r\n"
    // alone counts as answered.
    return answer.find_first_not_of(" \t") == std::string_view::npos;
}

bool isLinkAddress(std::string_view address)
{
    const std::size_t first = address.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    // Shortens the local view alone; the caller's text keeps its blanks. "  HTTPS:" loses its two
    // blanks and then matches in spite of the capitals.
    address.remove_prefix(first);
    for (const std::string_view scheme : {"http:", "https:", "mailto:"}) {
        if (asciiStartsWithIgnoreCase(address, 0, scheme))
            return true;
    }
    return false;
}

Severity severity(const Finding& finding)
{
    // Comes first, so that a kind listed in stopsTheRun cannot be given a lower weight below.
    if (stopsTheRun(finding))
        return Severity::StopsTheRun;
    // A wrong bonus count makes the letters state something untrue, so it weighs as much as a
    // missing answer, although it is an answer-fit finding with a suggested fix.
    if (finding.kind == FindingKind::AnswerFit && finding.fit != AnswerFitProblem::BonusCount)
        return Severity::Advice;
    return Severity::MissingAnswer;
}

bool hasFix(const Finding& finding)
{
    // Relies on every AnswerFit finding carrying a complete fixedAnswer, as those built in the
    // detail functions do. One without it would make applyFix empty the answer.
    return finding.kind == FindingKind::AnswerFit && finding.field.has_value();
}

void applyFix(ProjectRecord& record, const Finding& finding)
{
    // fixedAnswer is the whole answer, worked out from the text as it stood during the check. When
    // two findings concern one field, the fix applied last replaces the other, as does any edit
    // made since the check.
    if (hasFix(finding))
        record.setText(*finding.field, finding.fixedAnswer);
}

bool stopsTheRun(const Finding& finding)
{
    switch (finding.kind) {
    case FindingKind::NothingChosen:
    case FindingKind::OutputFolder:
    case FindingKind::LetterNotWritable:
    case FindingKind::TemplateUnreadable:
    case FindingKind::LetterTooLarge:
    case FindingKind::ProjectFileLetter:
        return true;
    // A kind not listed above counts as a matter of content, so a new kind that ends a run has to
    // be added to the list.
    default:
        return false;
    }
}

std::vector<int> letterNumbers(const std::vector<LetterUse>& letters)
{
    // The set does both the sorting and the removal of repeats: letter 4 as HTML, letter 4 as text
    // and letter 2 give 2, 4.
    std::set<int> numbers;
    for (const LetterUse& use : letters)
        numbers.insert(use.letter.number);
    return {numbers.begin(), numbers.end()};
}

} // namespace quillomat
