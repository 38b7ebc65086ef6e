#include "Cli.h"

namespace quillomat {

int runGetCommand(const std::vector<std::string>&, CliStreams streams) { return usageError(streams, "get: not yet"); }
int runSetCommand(const std::vector<std::string>&, CliStreams streams) { return usageError(streams, "set: not yet"); }

} // namespace quillomat
