/*
 * Turns the words of the command line into one call of a command function. runCli builds a
 * CLI::App from the command table, lets it fill a Parsed, deals with help, missing commands and
 * leftover words, and then calls the function pointer of the matching row, either with plain words
 * or with the RunOptions that runOptions fills. The usage text is made by walking the same kind of
 * app, so a new row reaches both parsing and usage. A Parsed has to outlive the app bound to it,
 * because the options write into its members by reference.
 */
#include "Cli.h"

#include "generation/GenerationRun.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <memory>
#include <sstream>

namespace quillomat {

namespace {

constexpr std::string_view kProgram = "quillomat-cli";
constexpr std::string_view kExitStatus =
    "Exit status: 0 on success, 1 when the work failed (check: when there is something to fix),\n"
    "2 for a wrong command line.";

// The commands in the order the usage lists them: the one table that parsing, dispatch, the
// usage and (through --help) the manual page and the completion follow.
constexpr std::array<CliCommand, 4> kCommands{{
    {.name = "get",
     .description = "Print the project's answers as key=value lines, in record order or in the order of\n"
                    "the keys given. A backslash is written \\\\ and a line break of a list answer \\n.",
     .arguments = "keys",
     .argumentType = "KEY",
     .argumentsDescription = "keys of the answers to print",
     .runWithArguments = runGetCommand},
    {.name = "set",
     .description = "Set answers by their keys and save the project (created when missing). VALUE takes\n"
                    "the escapes \\\\ and \\n; CB1, CB2 and CB3 take 0 or 1.",
     .arguments = "assignments",
     .argumentType = "KEY=VALUE",
     .argumentsDescription = "answers to set",
     .argumentsRequired = true,
     .runWithArguments = runSetCommand},
    {.name = "generate",
     .description = "Write the letters of the project into its output folder, or into DIR. With\n"
                    "--strict, write nothing when check finds something to fix.",
     .output = true,
     .templates = true,
     .kindDescription = "which templates to fill",
     .strict = true,
     .runWithOptions = runGenerateCommand},
    {.name = "check",
     .description = "Say what the letters would lack or keep: unanswered questions, lists shorter or\n"
                    "longer than the letters, placeholders left as written, missing templates,\n"
                    "output folder problems. Writes nothing.",
     .templates = true,
     .kindDescription = "which templates to check",
     .runWithOptions = runCheckCommand},
}};

// Each command runs one way: with its words after the project, or with the run options.
constexpr bool eachCommandRunsOneWay()
{
    for (const CliCommand& command : kCommands) {
        // Equal answers mean that both pointers are set or both are null, and runCli could not
        // tell how to call such a row.
        if ((command.runWithArguments == nullptr) == (command.runWithOptions == nullptr))
            return false;
        // A command run with plain words never receives a RunOptions, so an option declared on its
        // row would be accepted and then dropped.
        if (command.runWithArguments != nullptr &&
            (command.output || command.templates || command.strict || !command.kindDescription.empty()))
            return false;
    }
    return true;
}
static_assert(eachCommandRunsOneWay(), "a command needs exactly one way to run, and options only with the run options");

// Everything the command line can say, bound to the options of one CLI::App.
struct Parsed
{
    // Set by a --help before the command word; one after it sets commandHelp, which all the
    // commands share.
    bool help = false;
    bool commandHelp = false;
    std::string project;
    std::vector<std::string> rest; // get: KEY..., set: KEY=VALUE...
    // Lists, although one value is allowed, so that runOptions can see an option given twice and
    // say so.
    std::vector<std::string> output, templates, kind;
    bool strict = false;
};

void addProject(CLI::App& command, Parsed& parsed)
{
    // required() makes a missing project raise RequiredError, which runCli passes over so that the
    // complaint comes in the program's own words. It also keeps the square brackets off PROJECT in
    // the synopsis.
    command.add_option("project", parsed.project, "the project file (.prj)")->type_name("PROJECT")->required();
}

// --output, --templates and --kind: each at most once, given as "--name VALUE" or "--name=VALUE".
CLI::Option* addValue(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                      const std::string& typeName, const std::string& description)
{
    // CLI11 lets an option bound to a vector go on taking the words after its first value. With
    // that turned off each occurrence takes one, so two values in the vector mean that the option
    // was written twice.
    return command.add_option(name, values, description)->type_name(typeName)->allow_extra_args(false);
}

// The one definition of the command line: parsing, the usage text and the manual page come from it.
std::unique_ptr<CLI::App> makeApp(Parsed& parsed)
{
    auto app =
        std::make_unique<CLI::App>("Fills the letter templates with a project's answers.", std::string(kProgram));
    // CLI11's built-in help flag ends the parse with an exception. Without it --help is an
    // ordinary flag, which runCli can weigh against the other words.
    app->set_help_flag();
    app->add_flag("--help,-h", parsed.help, "print this usage and exit");
    // No command at all has to get through the parse: a bare --help needs that, and runCli reports
    // the other cases itself.
    app->require_subcommand(0, 1);
    // Unknown words are kept in remaining() instead of failing the parse, so that runCli can quote
    // them in its messages.
    app->allow_extras();
    app->footer(std::string(kExitStatus));

    for (const CliCommand& definition : cliCommands()) {
        CLI::App* command = app->add_subcommand(std::string(definition.name), std::string(definition.description));
        command->set_help_flag();
        command->add_flag("--help,-h", parsed.commandHelp, "print this usage and exit");
        command->allow_extras();
        addProject(*command, parsed);
        if (!definition.arguments.empty()) {
            CLI::Option* rest = command->add_option(std::string(definition.arguments), parsed.rest,
                                                    std::string(definition.argumentsDescription));
            rest->type_name(std::string(definition.argumentType));
            if (definition.argumentsRequired)
                rest->required();
        }
        if (definition.output)
            addValue(*command, "--output", parsed.output, "DIR", "the folder to write the letters into");
        if (definition.templates)
            addValue(*command, "--templates", parsed.templates, "DIR", "the folder of the letter templates");
        if (!definition.kindDescription.empty())
            addValue(*command, "--kind", parsed.kind, "all|html|text", std::string(definition.kindDescription));
        if (definition.strict)
            command->add_flag("--strict", parsed.strict, "refuse to write anything when the check finds a problem");
    }
    return app;
}

// "generate PROJECT [--output DIR] ...": the command's options in the order they are defined.
std::string synopsis(const CLI::App& command)
{
    std::string line = command.get_name();
    // Positionals show their type name and options their own name; whatever is not required goes
    // in brackets. For get this gives "get PROJECT [KEY...]", for set "set PROJECT KEY=VALUE...".
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_name() == "--help")
            continue;
        std::string item;
        if (option->get_positional()) {
            item = option->get_type_name();
            // Only a positional bound to a vector expects more than one item, hence the dots after
            // KEY but not after PROJECT.
            if (option->get_items_expected_max() > 1)
                item += "...";
        } else {
            item = option->get_name();
            // A flag such as --strict expects no items, so no type name is written after it.
            if (!option->get_type_name().empty() && option->get_items_expected_max() > 0)
                item += " " + option->get_type_name();
        }
        line += " " + (option->get_required() ? item : "[" + item + "]");
    }
    return line;
}

std::string usageText(const CLI::App& app)
{
    std::ostringstream usage;
    usage << "Usage:\n";
    // The empty filter returns the commands as defined. The call without an argument, used in
    // runCli, returns only those found on the command line.
    for (const CLI::App* command : app.get_subcommands({})) {
        usage << "  " << kProgram << ' ' << synopsis(*command) << '\n';
        std::istringstream description(command->get_description());
        // A description may hold several lines, and each needs the indent of its own.
        for (std::string line; std::getline(description, line);)
            usage << "      " << line << '\n';
    }
    usage << "  " << kProgram << " --help\n\n" << app.get_footer() << '\n';
    return usage.str();
}

// The match is exact, so "HTML" is refused like any other unknown name; nullopt is how the caller
// learns of it.
std::optional<std::vector<TemplateEntry>> kindsNamed(std::string_view name)
{
    if (name == "all")
        return templateList(true, true);
    if (name == "html")
        return templateList(true, false);
    if (name == "text")
        return templateList(false, true);
    return std::nullopt;
}

// Reads --output, --templates, --kind and --strict; returns the message of a usage error, or nothing.
std::optional<std::string> runOptions(const std::string& command, const Parsed& parsed, RunOptions& options)
{
    const std::array<std::pair<const char*, const std::vector<std::string>*>, 3> values{
        {{"--output", &parsed.output}, {"--templates", &parsed.templates}, {"--kind", &parsed.kind}}};
    for (const auto& [name, given] : values) {
        if (given->size() > 1)
            return std::string(name) + " given twice";
        // An empty value would otherwise go on as an empty path, as though a folder had been
        // named.
        if (given->size() == 1 && given->front().empty())
            return std::string(name) + " needs a value";
    }
    // The project is empty when it was left out, the case runCli lets past as a RequiredError, or
    // when it was given as an empty word.
    if (parsed.project.empty())
        return command + " needs a PROJECT";
    options.project = parsed.project;
    // An option that was not given leaves its field at nullopt; for the output folder
    // runGenerateCommand then keeps the one in the project's settings.
    if (!parsed.output.empty())
        options.output = std::filesystem::path(parsed.output.front());
    if (!parsed.templates.empty())
        options.templates = std::filesystem::path(parsed.templates.front());
    if (!parsed.kind.empty()) {
        options.kinds = kindsNamed(parsed.kind.front());
        if (!options.kinds)
            return "unknown kind \"" + parsed.kind.front() + "\": use all, html or text";
    }
    options.strict = parsed.strict;
    return std::nullopt;
}

// The words of a parse error, as the commands have always said them.
std::string parseErrorText(const CLI::ParseError& error)
{
    const std::string what = error.what();
    if (error.get_name() == "ArgumentMismatch") {
        // "--output: 1 required DIR missing"
        return what.substr(0, what.find(':')) + " needs a value";
    }
    return what;
}

} // namespace

std::string cliUsage()
{
    // Nothing is parsed here; the Parsed only gives the options something to bind to.
    Parsed parsed;
    return usageText(*makeApp(parsed));
}

int usageError(CliStreams streams, const std::string& message)
{
    // An empty message prints the usage alone.
    if (!message.empty())
        streams.err << kProgram << ": " << message << "\n\n";
    streams.err << cliUsage();
    return kExitUsage;
}

int runCli(const std::vector<std::string>& args, CliStreams streams)
{
    if (args.empty())
        return usageError(streams, "no command given");
    // "help" is the one command word that is no command of its own.
    if (args.front() == "help") {
        if (args.size() > 1)
            return usageError(streams, "--help takes no arguments");
        streams.out << cliUsage();
        return kExitOk;
    }

    Parsed parsed;
    const std::unique_ptr<CLI::App> app = makeApp(parsed);
    // CLI11 takes the words of a vector from its back, so "get a.prj CB1" is passed as CB1, a.prj,
    // get.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // RequiredError derives from ParseError, so its handler has to stand first; otherwise a
    // missing project would be reported in CLI11's words.
    try {
        app->parse(reversed);
    } catch (const CLI::RequiredError&) {
        // Each command names what is missing in its own words below.
    } catch (const CLI::ParseError& error) {
        return usageError(streams, parseErrorText(error));
    }

    CLI::App* command = nullptr;
    // require_subcommand(0, 1) leaves at most one entry, so this takes the command or keeps the
    // null.
    for (CLI::App* sub : app->get_subcommands())
        command = sub;
    if (parsed.help) {
        // A --help in front has to stand alone: "--help get" is a usage error, while "get --help"
        // is answered further down.
        if (command || !app->remaining().empty())
            return usageError(streams, "--help takes no arguments");
        streams.out << cliUsage();
        return kExitOk;
    }
    if (!command) {
        const std::vector<std::string> extra = app->remaining();
        if (extra.empty())
            return usageError(streams, "no command given");
        // The first leftover word decides the message: a leading dash makes it an option, anything
        // else a command.
        if (extra.front().starts_with("-"))
            return usageError(streams, "unknown option \"" + extra.front() + "\"");
        return usageError(streams, "unknown command \"" + extra.front() + "\"");
    }
    // Asked before the project and the leftovers are looked at, so "get --help" succeeds without a
    // PROJECT. It prints the usage of all the commands.
    if (parsed.commandHelp) {
        streams.out << cliUsage();
        return kExitOk;
    }

    const std::string name = command->get_name();
    const auto definition =
        std::find_if(kCommands.begin(), kCommands.end(), [&](const CliCommand& c) { return c.name == name; });
    if (definition == kCommands.end())
        return usageError(streams, "unknown command \"" + name + "\"");
    const std::vector<std::string> extra = command->remaining();
    if (definition->runWithArguments) {
        // Keys never start with a dash: anything else is handed on, for the command to name.
        std::vector<std::string> commandArgs;
        // A missing project is left out rather than passed as an empty word, so that the command
        // finds an empty list and reports that no PROJECT was given.
        if (!parsed.project.empty())
            commandArgs.push_back(parsed.project);
        commandArgs.insert(commandArgs.end(), parsed.rest.begin(), parsed.rest.end());
        // Leftovers go last: "get a.prj --x" is handed on as a.prj, --x, and get refuses --x as an
        // unknown key.
        commandArgs.insert(commandArgs.end(), extra.begin(), extra.end());
        return definition->runWithArguments(commandArgs, streams);
    }

    // What CLI11 left: unknown options, a second project, and what follows "--" (all names).
    bool namesOnly = false;
    // After a bare "--" even a word like "-x.prj" counts as a project. A lone "-" counts as a name
    // in either case.
    for (const std::string& arg : extra) {
        if (!namesOnly && arg == "--") {
            namesOnly = true;
        } else if (!namesOnly && arg.starts_with("-") && arg != "-") {
            return usageError(streams, "unknown option \"" + arg + "\"");
        } else if (parsed.project.empty()) {
            parsed.project = arg;
        } else {
            // With "check a.prj b.prj" the parse has already stored a.prj, and b.prj ends up here.
            return usageError(streams, name + " takes one PROJECT, not also \"" + arg + "\"");
        }
    }
    RunOptions options;
    // Has to follow the loop above, which may still have supplied the project.
    if (const auto problem = runOptions(name, parsed, options))
        return usageError(streams, *problem);
    return definition->runWithOptions(options, streams);
}

std::span<const CliCommand> cliCommands()
{
    // The table is a constant with static storage, so the span stays valid for the whole run.
    return kCommands;
}

} // namespace quillomat
