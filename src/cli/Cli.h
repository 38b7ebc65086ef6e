#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the command could not do its work
inline constexpr int kExitUsage = 2;   // the command line is wrong

struct CliStreams
{
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // progress is drawn on err only when it is a terminal
};

// Runs quillomat-cli with its arguments (without the program name) and returns the exit code.
int runCli(const std::vector<std::string>& args, CliStreams streams);

std::string cliUsage();

// The commands, each given the arguments after its name.
int runGetCommand(const std::vector<std::string>& args, CliStreams streams);
int runSetCommand(const std::vector<std::string>& args, CliStreams streams);
int runGenerateCommand(const std::vector<std::string>& args, CliStreams streams);

// Prints the message and the usage on err and returns kExitUsage.
int usageError(CliStreams streams, const std::string& message);

// "--help" or "-h".
bool isHelpOption(std::string_view arg);

} // namespace quillomat
