#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

struct TemplateEntry;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the command could not do its work (check: there is something to fix)
inline constexpr int kExitUsage = 2;   // the command line is wrong

struct CliStreams
{
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // progress is drawn on err only when it is a terminal
};

// Runs quillomat-cli with its arguments (without the program name) and returns the exit code.
int runCli(const std::vector<std::string>& args, CliStreams streams);

// The usage of every command, made from the one definition of the command line that
// runCli parses with.
std::string cliUsage();

// What generate and check read from the command line.
struct RunOptions
{
    std::string project;
    std::optional<std::filesystem::path> output;    // generate only
    std::optional<std::filesystem::path> templates; // instead of the Templates folder beside the program
    std::optional<std::vector<TemplateEntry>> kinds;
    bool strict = false; // generate only: refuse to write when the check finds a problem
};

// The commands, each given what the command line gave it.
int runGetCommand(const std::vector<std::string>& args, CliStreams streams);
int runSetCommand(const std::vector<std::string>& args, CliStreams streams);
int runGenerateCommand(const RunOptions& options, CliStreams streams);
int runCheckCommand(const RunOptions& options, CliStreams streams);

// One command of quillomat-cli. A command runs either with the words after its project
// (`runWithArguments`, given the project first) or with the run options it takes.
struct CliCommand
{
    std::string_view name{};
    std::string_view description{};  // lines of the usage, "\n" between them
    std::string_view arguments{};    // the words after the project: their name, or empty for none
    std::string_view argumentType{}; // as the usage writes one of them ("KEY")
    std::string_view argumentsDescription{};
    bool argumentsRequired = false;
    bool output = false;                // takes --output DIR
    bool templates = false;             // takes --templates DIR
    std::string_view kindDescription{}; // takes --kind, described so; empty for none
    bool strict = false;                // takes --strict
    int (*runWithArguments)(const std::vector<std::string>& args, CliStreams streams) = nullptr;
    int (*runWithOptions)(const RunOptions& options, CliStreams streams) = nullptr;
};

// Every command, in the order the usage lists them.
std::span<const CliCommand> cliCommands();

// Prints the message and the usage on err and returns kExitUsage.
int usageError(CliStreams streams, const std::string& message);

// The text of a project that cannot be opened ("Cannot open file ..."), or nothing when it
// is an existing file. Open Project only offers existing files, so a missing project is an
// error for generate and check instead of a project of defaults.
std::optional<std::string> missingProjectText(const std::filesystem::path& project);

} // namespace quillomat
