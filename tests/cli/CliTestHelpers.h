#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace quillomat::test {

// The quillomat-cli built beside the tests.
inline const std::string kCli = QUILLOMAT_BIN_DIR "/quillomat-cli";

struct CliRun
{
    int exitCode;
    std::string out;
    std::string err;
};

// Runs quillomat-cli in-process.
inline CliRun cli(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = runCli(args, {out, err, false});
    return {code, out.str(), err.str()};
}

// The advice a failed save of the project file `name` starts with, as quillomat-cli prints
// it: the Windows build's only (its CR line breaks shown as line breaks); nothing elsewhere.
inline std::string printedWarning(const std::string& name)
{
#ifdef _WIN32
    return "The program is unable to write to the " + name +
           " file. \nPlease check to see whether this file is available. In order for \nthis software to work "
           "properly, this file's attributes must \nbe set to Archive and it must not be used by any other "
           "programs.\n";
#else
    (void)name;
    return {};
#endif
}

} // namespace quillomat::test
