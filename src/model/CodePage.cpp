#include "CodePage.h"

namespace quillomat {

namespace {

void fillAsciiUpper(std::array<unsigned char, 256>& upper)
{
    for (int c = 0; c < 256; ++c)
        upper[c] = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
}

} // namespace

void CodePage::finish()
{
    // Each upper-case form's bytes in a ring: every byte links to the next one of its form,
    // the last one back to the first.
    std::array<int, 256> first;
    std::array<int, 256> last;
    first.fill(-1);
    last.fill(-1);
    for (int c = 0; c < 256; ++c) {
        const unsigned char form = m_upper[c];
        if (last[form] < 0)
            first[form] = c;
        else
            m_nextSameUpper[last[form]] = static_cast<unsigned char>(c);
        last[form] = c;
    }
    for (int form = 0; form < 256; ++form) {
        if (last[form] >= 0)
            m_nextSameUpper[last[form]] = static_cast<unsigned char>(first[form]);
    }
    for (int c = 0; c < 0x80; ++c)
        m_asciiIsSingle = m_asciiIsSingle && m_length[c] == 1;
}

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
    page.finish();
    return page;
}

CodePage CodePage::singleByteAscii()
{
    CodePage page;
    page.m_name = "ASCII";
    fillAsciiUpper(page.m_upper);
    page.m_length.fill(1);
    page.finish();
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
    page.finish();
    return page;
}

} // namespace quillomat
