/*
 * Sets up the interrupt handling before any command runs, then passes the arguments, less the
 * program name, to runCli, whose result becomes the exit code.
 */
#include "cli/Cli.h"
#include "platform/FileSystem.h"

#include <iostream>

int main(int argc, char** argv)
{
    quillomat::removeTemporariesOnInterrupt();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return quillomat::runCli(args, {std::cout, std::cerr, quillomat::standardErrorIsTerminal()});
}
