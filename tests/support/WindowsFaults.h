#pragma once

// File-system faults as Windows has them: the read-only attribute, and a file held open
// by another handle that shares nothing ("I/O error 32", ERROR_SHARING_VIOLATION).
// Included by TestSupport.h where QUILLOMAT_POSIX_FAULTS is not set.

#include "TestSupport.h"

#include <filesystem>
#include <string>

namespace quillomat::test {

// Sets the read-only attribute on a file or folder and clears it again at destruction.
class ReadOnlyAttribute
{
public:
    explicit ReadOnlyAttribute(std::filesystem::path path);
    ~ReadOnlyAttribute();
    ReadOnlyAttribute(const ReadOnlyAttribute&) = delete;
    ReadOnlyAttribute& operator=(const ReadOnlyAttribute&) = delete;

    bool active() const { return m_active; }
    const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    bool m_active = false;
    std::string m_reason;
};

// Keeps a file open for reading and writing with no sharing at all, as another program
// that holds it would: every other open of it then fails with a sharing violation.
class HeldOpenFile
{
public:
    explicit HeldOpenFile(const std::filesystem::path& path);
    ~HeldOpenFile();
    HeldOpenFile(const HeldOpenFile&) = delete;
    HeldOpenFile& operator=(const HeldOpenFile&) = delete;

    bool active() const { return m_handle != nullptr; }
    const std::string& reason() const { return m_reason; }

private:
    void* m_handle = nullptr;
    std::string m_reason;
};

} // namespace quillomat::test
