#pragma once

// The core's text and paths as Qt holds them.

#include <QString>
#include <filesystem>
#include <string_view>

namespace quillomat {

// Text of the core (captions, questions, messages: UTF-8).
inline QString qstr(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString fromPath(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

} // namespace quillomat
