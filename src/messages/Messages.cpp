/*
 * Turns the core's results and error codes into sentences for the user. Most functions switch on
 * an enumerator and return finished text, while the smaller ones supply phrases that the larger
 * ones build on: answerProblemText() ends the sentence of refusedAnswerText(), and fileErrorText()
 * gives saveFailureText() its wording for a file that may not be replaced. Nothing is kept between
 * calls, so they can be called in any order. Punctuation is the contract to watch, since some
 * results are fragments that a caller completes.
 */
#include "Messages.h"

#include "generation/Substitution.h"
#include "model/Ascii.h"
#include "model/Catalogue.h"

namespace quillomat {

// Each result is a predicate without a full stop, because callers put a subject before it and go
// on after it.
std::string answerProblemText(AnswerProblem problem)
{
    // Without a default label, the compiler can warn when a new AnswerProblem has no wording here.
    switch (problem) {
    case AnswerProblem::LineBreakCodeInList:
        return "cannot hold \"~~\", which a project file reads as a line break";
    case AnswerProblem::ListLineEndsInTilde:
        return "cannot hold a line that ends in \"~\", which a project file would read back as a different line break";
    case AnswerProblem::EndOfFileMark:
        return "cannot hold character 26, which ends a line in a project file";
    case AnswerProblem::NulByte:
        return "cannot hold a NUL byte, which ends the text for programs that read project files";
    case AnswerProblem::ControlCharacter:
        return "cannot hold control characters other than tab, form feed and escape, which make a project file "
               "read as binary";
    }
    return "cannot be stored in a project file";
}

namespace {

// The question without the colon or blanks that end some questions.
std::string_view bareQuestion(std::string_view question)
{
    // Strips a mixed run in any order, so "Question 1:" becomes "Question 1" while a closing "?"
    // stays. The empty test comes first because back() on an empty view is undefined.
    while (!question.empty() && (question.back() == ':' || question.back() == ' '))
        question.remove_suffix(1);
    // Still a view into the caller's characters, so it must not outlive them.
    return question;
}

} // namespace

std::string questionPlace(Field field)
{
    const FieldInfo& info = fieldInfo(field);
    std::string question = "\"" + std::string(bareQuestion(info.question)) + "\"";
    // These three labels are only "Question 1:" to "Question 3:", which say little without the
    // heading they share.
    if (field == Field::Question1 || field == Field::Question2 || field == Field::Question3)
        question += " of \"" + std::string(kSharedQuestion) + "\"";
    // The page needs no range check: Catalogue.cpp refuses to compile a row whose page has no
    // caption.
    return question + " on the page \"" + std::string(pageCaptions()[static_cast<std::size_t>(info.page)]) + "\"";
}

std::string refusedAnswerText(Field field, AnswerProblem problem)
{
    const FieldInfo& info = fieldInfo(field);
    std::string_view question = info.question;
    // "Choose where to place your files:" reads better without its colon inside quotes.
    while (!question.empty() && (question.back() == ':' || question.back() == ' '))
        question.remove_suffix(1);
    return "The answer to \"" + std::string(question) + "\" on the page \"" +
           std::string(pageCaptions()[static_cast<std::size_t>(info.page)]) + "\" " + answerProblemText(problem) +
           ". The change was undone.";
}

namespace {

std::string quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

// not_a_directory counts as missing too: some part of the path is a file, so the folder that was
// asked for cannot exist.
bool isMissing(std::error_code code)
{
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

} // namespace

std::string fileErrorText(const FileError& error)
{
    const std::string file = "file " + quoted(error.path());
    const std::string reason = systemErrorText(error.code());
    switch (error.kind()) {
    case FileError::Kind::NotAProject:
        // The code's own message is used here because it has to complete "it holds", as in "it
        // holds no [Project] section".
        return quoted(error.path()) + " is not a project file: it holds " + error.code().message();
    case FileError::Kind::TooLarge: {
        // The code says why: answers that name placeholders, answers too long in themselves,
        // or no memory left to fill the letter.
        const std::string cause =
            error.code() == std::errc::file_too_large ? "the answers name placeholders that are filled again and again"
            : error.code() == std::errc::not_enough_memory ? "there is not enough memory to fill it"
                                                           : "the answers and lists it shows are too long";
        // Shifting by 20 divides by 1,048,576, so 67,108,864 bytes would print as 64.
        return "The letter of template " + quoted(error.path()) + " would grow past " +
               std::to_string(kMaxLetterBytes >> 20) + " MB: " + cause + ". No letter was written for it";
    }
    case FileError::Kind::CannotOpen:
        if (error.role() == FileError::Role::Project) {
            // The project file's own words, with the system's reason where they give only a number.
            const std::string access = fileAccessErrorText(error.code());
            // A bare number such as "I/O error 21" gains the system's reason: "I/O error 21: Is a
            // directory". Other access texts already explain themselves.
            if (access.starts_with("I/O error"))
                return "Cannot open " + file + ". " + access + ": " + reason;
            return "Cannot open " + file + ". " + access;
        }
        return "Cannot open " + file + ". " + reason;
    case FileError::Kind::CannotCreate:
        return "Cannot create " + file + ". " + reason;
    case FileError::Kind::CannotWrite:
        if (error.role() == FileError::Role::Letter)
            return "Stream write error in " + file + ". " + reason;
        return "Cannot write " + file + ". " + reason;
    case FileError::Kind::NotWritable:
        // Must come before the general letter case below, which would otherwise take this error
        // and lose the advice about the folder.
        if (error.role() == FileError::Role::Letter && error.code() == std::errc::is_a_directory)
            return "Cannot create " + file + ": a folder stands under the letter's name. Move or rename that folder.";
        if (error.role() == FileError::Role::Letter)
            return "Cannot create " + file + ". " + reason;
        // For roles other than a letter the text speaks of replacing, since the file is already
        // there.
        return "Cannot replace " + file + ". " + reason;
    }
    return "Cannot use " + file + ". " + reason;
}

std::string writtenLettersText(const RunResult& result)
{
    // Only 1 takes the singular, so an empty run reads "0 letters".
    return std::to_string(result.lettersWritten) + (result.lettersWritten == 1 ? " letter" : " letters") +
           " written to " + quoted(result.outputFolder) + ".";
}

std::string projectFileLetterText(const std::filesystem::path& letter)
{
    return "The letter " + letter.string() +
           " would replace the project file itself. Choose another output folder or rename the project file.";
}

std::string runOutcomeText(const RunResult& result)
{
    // Produced leaves the switch for the success sentence at the end; the other outcomes return
    // their reason at once.
    switch (result.outcome) {
    case RunOutcome::Produced:
        break;
    case RunOutcome::FolderNotCreated:
        return "Output directory could not be created! " + quoted(result.outputFolder) + ": " +
               systemErrorText(result.folderError) + ".";
    case RunOutcome::NothingChosen:
        return "No letters were produced: choose which templates to use on the Welcome page.";
    case RunOutcome::SameFolder:
        return "The output folder is the template folder. Choose another folder so that the templates are not "
               "overwritten.";
    case RunOutcome::ProjectFileLetter:
        return projectFileLetterText(result.projectLetter);
    }
    return "The sales letters have been successfully produced!";
}

// Names the file without its folder. saveFailureText() adds the path by appending fileErrorText().
std::string writeWarningText(const std::filesystem::path& path)
{
    return "The program is unable to write to the " + path.filename().string() +
           " file. \rPlease check to see whether this file is available. In order for \r"
           "this software to work properly, this file's attributes must \r"
           "be set to Archive and it must not be used by any other programs.";
}

std::string saveFailureText(const FileError& error)
{
    const std::string reason = systemErrorText(error.code());
    const std::string file = "Cannot save file " + quoted(error.path()) + ". ";
    switch (error.kind()) {
    case FileError::Kind::NotWritable:
#ifdef _WIN32
        // The advice about the file's attributes holds only for Windows.
        return writeWarningText(error.path()) + "\r" + withFullStop(fileErrorText(error));
#else
        // The prefix in `file` is left out because fileErrorText() already names the file.
        return withFullStop(fileErrorText(error));
#endif
    case FileError::Kind::CannotCreate:
        // A missing folder is the whole explanation, so the system's reason is not repeated.
        if (isMissing(error.code()))
            return file + "The folder " + quoted(error.path().parent_path()) + " does not exist.";
        return file + withFullStop("No file can be created in the folder " + quoted(error.path().parent_path()) + ": " +
                                   reason);
    // Takes failed writes and the remaining kinds, giving for a full disk: Cannot save file "P".
    // No space left on device.
    default:
        return file + withFullStop(reason);
    }
}

} // namespace quillomat
