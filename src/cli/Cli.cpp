#include "Cli.h"

namespace quillomat {

std::string cliUsage()
{
    return "Usage:\n"
           "  quillomat-cli get PROJECT [KEY...]\n"
           "      Print the project's answers as key=value lines, in record order or in the order of\n"
           "      the keys given. A backslash is written \\\\ and a line break of a list answer \\n.\n"
           "  quillomat-cli set PROJECT KEY=VALUE...\n"
           "      Set answers by their keys and save the project (created when missing). VALUE takes\n"
           "      the escapes \\\\ and \\n; CB1, CB2 and CB3 take 0 or 1.\n"
           "  quillomat-cli generate PROJECT [--output DIR] [--templates DIR] [--kind all|html|text]\n"
           "      Write the letters of the project into its output folder, or into DIR.\n"
           "  quillomat-cli --help\n"
           "\n"
           "Exit status: 0 on success, 1 when the work failed, 2 for a wrong command line.\n";
}

int usageError(CliStreams streams, const std::string& message)
{
    if (!message.empty())
        streams.err << "quillomat-cli: " << message << "\n\n";
    streams.err << cliUsage();
    return kExitUsage;
}

bool isHelpOption(std::string_view arg)
{
    return arg == "--help" || arg == "-h";
}

int runCli(const std::vector<std::string>& args, CliStreams streams)
{
    if (args.empty())
        return usageError(streams, "no command given");
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (isHelpOption(command) || command == "help") {
        if (!rest.empty())
            return usageError(streams, "--help takes no arguments");
        streams.out << cliUsage();
        return kExitOk;
    }
    // "get --help" and "set --help" ask for the usage too, rather than naming a project "--help".
    if (rest.size() == 1 && isHelpOption(rest.front())) {
        streams.out << cliUsage();
        return kExitOk;
    }
    if (command == "get")
        return runGetCommand(rest, streams);
    if (command == "set")
        return runSetCommand(rest, streams);
    if (command == "generate")
        return runGenerateCommand(rest, streams);
    return usageError(streams, "unknown command \"" + command + "\"");
}

} // namespace quillomat
