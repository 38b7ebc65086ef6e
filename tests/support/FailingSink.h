#pragma once

#include "platform/WriteSeam.h"

#include <cerrno>
#include <cstddef>

namespace quillomat::test {

// A ByteSink that stores the first `failAt` bytes of a replacement (in writes cut short
// at that byte) and then fails every write: with -1 and `error` in errno, or, when
// `error` is 0, by storing nothing, as a full disk that reports no error does.
class FailingSink : public ByteSink
{
public:
    FailingSink(std::size_t failAt, int error) : m_failAt(failAt), m_error(error) {}

    long long write(int fd, const char* data, std::size_t size) override
    {
        ++m_calls;
        const std::size_t allowed = m_failAt - m_stored;
        if (allowed == 0) {
            if (m_error == 0)
                return 0;
            errno = m_error;
            return -1;
        }
        const long long wrote = ByteSink::write(fd, data, size < allowed ? size : allowed);
        if (wrote > 0)
            m_stored += static_cast<std::size_t>(wrote);
        return wrote;
    }

    std::size_t calls() const { return m_calls; }

private:
    std::size_t m_failAt;
    int m_error;
    std::size_t m_stored = 0;
    std::size_t m_calls = 0;
};

} // namespace quillomat::test
