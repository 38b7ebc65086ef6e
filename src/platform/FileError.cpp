/*
 * Turns system error codes into display text and ends messages with a full stop.
 */
#include "FileError.h"

#include <cerrno>

namespace quillomat {

std::string systemErrorText(std::error_code code)
{
    std::string text = code.message();
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        if (last <= ' ' || last == '.' || last == 0x7F)
            text.pop_back();
        else
            break;
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    }
    return text;
}

std::string fileAccessErrorText(std::error_code code)
{
    // Compared as portable conditions, so a system code that maps to one of them matches too.
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted)
        return "File access denied";
    return "I/O error " + std::to_string(code.value());
}

std::string withFullStop(std::string_view message)
{
    std::string text(message);
    // Unsigned, so that bytes from 0x80 up count as higher; a message ending in ")" or "!" stays
    // unchanged.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace quillomat
