/*
 * Moves whole files between disk and memory as raw bytes, lists folders and reads the CI variable,
 * using only the standard library. Binary mode keeps line ends as they are on every system, and a
 * failed read or write is thrown with the path.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillomat::test {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void writeBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk is seen by the check below instead of being lost
    // in the destructor.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

std::vector<std::string> listFolder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

bool mustNotSkip()
{
    // Only the exact value "true" counts: unset, "1" or "TRUE" gives false.
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

} // namespace quillomat::test
