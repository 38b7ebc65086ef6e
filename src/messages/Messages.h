#pragma once

// The program's texts for what the core reports as data. Both front-ends word errors
// through these functions, so that they say the same thing.

#include "generation/GenerationRun.h"
#include "model/AnswerRules.h"
#include "platform/FileError.h"

#include <filesystem>
#include <string>

namespace quillomat {

// Why an answer cannot be stored, to follow the field's name or key:
// "cannot hold character 26, which ends a line in a project file".
std::string answerProblemText(AnswerProblem problem);

// A question in the user's own words, as the window shows it, and the page it is on:
// "\"What is the name of your product?\" on the page \"General\"". A question of the shared
// rows reads "\"Question 2\" of \"What are the questions ...?\" on the page ...".
std::string questionPlace(Field field);

// Why the window undid a change to `field`, naming the question and its page: "The answer
// to "What is your product's name?" on the page "General" cannot hold character 26, ...
// The change was undone."
std::string refusedAnswerText(Field field, AnswerProblem problem);

// A file error in words, naming the file and the reason, before the full stop the error
// box adds (withFullStop):
//   a template or other file that cannot be read: "Cannot open file "P". No such file or directory";
//   a project file that cannot be read: "Cannot open file "P". File access denied", or
//     "... I/O error 21: Is a directory";
//   a letter that cannot be created or replaced: "Cannot create file "P". Permission denied";
//   a letter that cannot be written: "Stream write error in file "P". No space left on device";
//   no project: ""P" is not a project file: it holds no [Project] section";
//   a letter that would grow too large: "The letter of template "P" would grow past 64 MB: ...".
std::string fileErrorText(const FileError& error);

// What a run that ended without an error says: "The sales letters have been successfully
// produced!", or why it wrote nothing ("Output directory could not be created! "F": File exists.").
// How many letters a run wrote and where: "100 letters written to "/data/golf letters".".
std::string writtenLettersText(const RunResult& result);

// A run refused because the letter at `letter` is the project file itself.
std::string projectFileLetterText(const std::filesystem::path& letter);
std::string runOutcomeText(const RunResult& result);

// The Windows advice for a project file that may not be replaced (read-only, say), naming
// the file as it is, with CR line breaks.
std::string writeWarningText(const std::filesystem::path& path);

// What a failed save of the project file says, naming the file and the system's reason; the
// old file is still there. A file that may not be replaced says so (after writeWarningText()
// in the Windows build only); a missing folder, a folder in
// which no file can be made and a failed write (a full disk) each say so, naming the file.
std::string saveFailureText(const FileError& error);

} // namespace quillomat
