/*
 * Reads and changes single answers of a project by key. Both commands check their words before
 * they touch the file, and then work on a ProjectRecord filled by loadProject. runGetCommand
 * prints values through escapeValue, and runSetCommand takes them back through parseAssignment and
 * unescapeValue, so a printed line can be given to set again. A wrong command line ends in
 * usageError, a file problem in kExitFailure.
 */
#include "cli/Cli.h"
#include "messages/Messages.h"
#include "model/AnswerRules.h"
#include "model/Catalogue.h"
#include "model/ProjectRecord.h"
#include "platform/FileError.h"
#include "projectfile/ProjectFile.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace quillomat {

namespace fs = std::filesystem;

namespace {

// Every value fits on one output line: a backslash becomes \\ and a line break \n.
std::string escapeValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r' || c == '\n') {
            // The two characters of "\r\n" count as one line break. A single '\r' or '\n' is
            // written the same way, so set turns it into "\r\n".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

struct Unescaped
{
    std::string text;
    bool hasLineBreak = false;
};

// Reads \\ and \n from the left; any other backslash stays as it is.
Unescaped unescapeValue(std::string_view value)
{
    Unescaped result;
    result.text.reserve(value.size());
    // A pair is consumed whole, which keeps an escaped backslash apart from a line break: two
    // backslashes and an n give one backslash and an n, not a break.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The '\0' stands for the end of the value, so a backslash in last place matches neither
        // pair and is copied.
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (c == '\\' && next == '\\') {
            result.text += '\\';
            ++i;
        } else if (c == '\\' && next == 'n') {
            result.text += "\r\n";
            result.hasLineBreak = true;
            ++i;
        } else {
            // A line break typed straight into the argument counts too, so quoting in the shell
            // does not get one into a one-line answer.
            result.hasLineBreak = result.hasLineBreak || c == '\r' || c == '\n';
            result.text += c;
        }
    }
    return result;
}

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

int fileFailure(CliStreams streams, const FileError& error)
{
    streams.err << "quillomat-cli: " << withFullStop(fileErrorText(error)) << "\n";
    return kExitFailure;
}

struct Assignment
{
    Field field;
    std::string text;
};

// Checks one KEY=VALUE argument; returns the problem, or nothing when it is good.
std::optional<std::string> parseAssignment(std::string_view argument, Assignment& assignment)
{
    // The first "=" divides the argument, so a value may hold more of them: in KEY=a=b the value
    // is a=b.
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos)
        return "set: " + inQuotes(argument) + " has no \"=\" (KEY=VALUE expected)";
    const std::string_view key = argument.substr(0, equals);
    const std::optional<Field> field = fieldByKey(key);
    if (!field)
        return "set: unknown key " + inQuotes(key);
    const FieldInfo& info = fieldInfo(*field);
    const std::string_view value = argument.substr(equals + 1);
    if (info.kind == FieldKind::Flag) {
        // Flags are compared as typed, without unescaping; runSetCommand later relies on the text
        // being exactly "0" or "1".
        if (value != "0" && value != "1")
            return "set: " + std::string(info.key) + " takes 0 or 1, not " + inQuotes(value);
        assignment = {*field, std::string(value)};
        return std::nullopt;
    }
    Unescaped unescaped = unescapeValue(value);
    if (info.kind != FieldKind::List && unescaped.hasLineBreak)
        return "set: " + std::string(info.key) + " is a one-line answer and cannot hold a line break";
    // The rules are applied to the unescaped text, which is what would be stored.
    if (const std::optional<AnswerProblem> problem = answerProblem(*field, unescaped.text))
        return "set: " + std::string(info.key) + " " + answerProblemText(*problem);
    // Filled in only once all the checks have passed.
    assignment = {*field, std::move(unescaped.text)};
    return std::nullopt;
}

std::string terminalText(std::string text)
{
    // A bare '\r' would send the terminal back to the start of the line, and the next words would
    // overwrite the ones before.
    for (char& c : text) {
        if (c == '\r')
            c = '\n';
    }
    return text;
}

} // namespace

int runGetCommand(const std::vector<std::string>& args, CliStreams streams)
{
    if (args.empty())
        return usageError(streams, "get: no PROJECT given");
    const fs::path path = args.front();
    std::vector<Field> fields;
    // The keys are resolved before the file is looked at, so an unknown key is a usage error even
    // when the project is missing. A key given twice is printed twice.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::optional<Field> field = fieldByKey(args[i]);
        if (!field)
            return usageError(streams, "get: unknown key " + inQuotes(args[i]));
        fields.push_back(*field);
    }
    if (fields.empty()) {
        for (const FieldInfo& info : catalogue())
            fields.push_back(info.field);
    }

    // A mistyped path must not look like an empty project; only set creates files.
    std::error_code ec;
    // Only a definite "not found" stops here. Any other trouble with the path is left to
    // loadProject, whose FileError is caught below.
    if (fs::status(path, ec).type() == fs::file_type::not_found) {
        streams.err << "quillomat-cli: " << path.string() << ": no such project file\n";
        return kExitFailure;
    }
    ProjectRecord record;
    try {
        loadProject(path, record);
    } catch (const FileError& error) {
        return fileFailure(streams, error);
    }

    for (const Field field : fields) {
        const FieldInfo& info = fieldInfo(field);
        streams.out << info.key << '=';
        if (info.kind == FieldKind::Flag)
            streams.out << (record.flag(field) ? '1' : '0');
        else
            streams.out << escapeValue(record.text(field));
        streams.out << '\n';
    }
    return kExitOk;
}

int runSetCommand(const std::vector<std::string>& args, CliStreams streams)
{
    if (args.empty())
        return usageError(streams, "set: no PROJECT given");
    if (args.size() == 1)
        return usageError(streams, "set: no KEY=VALUE given");
    const fs::path path = args.front();
    std::vector<Assignment> assignments(args.size() - 1);
    // Every assignment is checked before the project is opened, so one bad argument leaves the
    // file as it was. Word 0 is the project, hence the shift by one.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (const std::optional<std::string> problem = parseAssignment(args[i], assignments[i - 1]))
            return usageError(streams, *problem);
    }

    ProjectRecord record;
    try {
        // The stored answers are loaded first, so that those not named on the command line keep
        // their values when the record is saved. When a key is repeated, the later text replaces
        // the earlier one.
        loadProject(path, record);
        // In the order given: the flags then behave as the radio buttons do on loading.
        for (const Assignment& assignment : assignments) {
            if (fieldInfo(assignment.field).kind == FieldKind::Flag)
                record.setFlag(assignment.field, assignment.text == "1");
            else
                record.setText(assignment.field, assignment.text);
        }
        std::optional<FileError> failure;
        // A file that cannot be written comes back as a result with its reason in failure, not as
        // an exception, so it needs its own branch beside the catch.
        if (saveProject(path, record, &failure) == SaveResult::NotWritable) {
            streams.err << terminalText(saveFailureText(*failure)) << "\n";
            return kExitFailure;
        }
    } catch (const FileError& error) {
        return fileFailure(streams, error);
    }
    return kExitOk;
}

} // namespace quillomat
