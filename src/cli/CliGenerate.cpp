#include "Cli.h"

namespace quillomat {

int runGenerateCommand(const std::vector<std::string>&, CliStreams streams)
{
    return usageError(streams, "generate: not yet");
}

} // namespace quillomat
