#include "CodePage.h"

namespace quillomat {

namespace {

void fillAsciiUpper(std::array<unsigned char, 256>& upper)
{
    for (int c = 0; c < 256; ++c)
        upper[c] = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
}

} // namespace

CodePage CodePage::utf8()
{
    CodePage page;
    page.m_name = "UTF-8";
    page.m_multiByte = true;
    fillAsciiUpper(page.m_upper);
    for (int c = 0; c < 256; ++c) {
        unsigned char length = 1;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        page.m_length[c] = length;
    }
    return page;
}

CodePage CodePage::singleByteAscii()
{
    CodePage page;
    page.m_name = "ASCII";
    fillAsciiUpper(page.m_upper);
    page.m_length.fill(1);
    return page;
}

CodePage CodePage::windows1252()
{
    CodePage page;
    page.m_name = "windows-1252";
    fillAsciiUpper(page.m_upper);
    page.m_length.fill(1);
    // The Latin-1 lower-case letters 0xE0-0xFE map to 0xC0-0xDE, except 0xF7 (division sign);
    // š, œ, ž and ÿ have their upper-case forms elsewhere in the page.
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7)
            page.m_upper[c] = static_cast<unsigned char>(c - 0x20);
    }
    page.m_upper[0x9A] = 0x8A;
    page.m_upper[0x9C] = 0x8C;
    page.m_upper[0x9E] = 0x8E;
    page.m_upper[0xFF] = 0x9F;
    return page;
}

} // namespace quillomat
