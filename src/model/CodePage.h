#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillomat {

// The 8-bit code page that all answer, template and letter text is held in.
// Text is never transcoded; the code page only says how many bytes a character
// takes (for wrapping and matching) and how letters are upper-cased (for
// matching placeholders without regard to case).
class CodePage {
public:
    // UTF-8: lead bytes 0xC2-0xDF start two-byte, 0xE0-0xEF three-byte and
    // 0xF0-0xF4 four-byte characters; only ASCII letters change case.
    static CodePage utf8();
    // A single-byte code page whose case rules are ASCII only.
    static CodePage singleByteAscii();
    // Windows-1252: single bytes, Latin-1 letters upper-cased as the system does.
    static CodePage windows1252();

    // Number of bytes of the character whose first byte is `lead` (1 to 4).
    std::size_t charLength(unsigned char lead) const { return m_length[lead]; }
    char upper(char c) const { return static_cast<char>(m_upper[static_cast<unsigned char>(c)]); }
    // The next byte, going round, that upper-cases as `c` does: following it from `c` until
    // `c` comes back visits every byte of that upper-case form once.
    char nextSameUpper(char c) const { return static_cast<char>(m_nextSameUpper[static_cast<unsigned char>(c)]); }
    bool isMultiByte() const { return m_multiByte; }
    // Whether every ASCII byte is a character of its own.
    bool asciiIsSingle() const { return m_asciiIsSingle; }

    std::string_view name() const { return m_name; }

    bool operator==(const CodePage&) const = default;

private:
    CodePage() = default;
    // Derives what follows from the lengths and the upper-case forms.
    void finish();

    std::array<unsigned char, 256> m_length{};
    std::array<unsigned char, 256> m_upper{};
    std::array<unsigned char, 256> m_nextSameUpper{};
    bool m_multiByte = false;
    bool m_asciiIsSingle = true;
    std::string_view m_name;
};

} // namespace quillomat
