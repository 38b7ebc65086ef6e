#pragma once

#include "model/CodePage.h"

namespace quillomat::testing_support {

// The code pages a case can pin, so that results never depend on the machine's locale.
enum class Page
{
    Ascii,
    Utf8,
    Windows1252
};

inline CodePage codePageOf(Page page)
{
    switch (page) {
    case Page::Utf8:
        return CodePage::utf8();
    case Page::Windows1252:
        return CodePage::windows1252();
    case Page::Ascii:
        break;
    }
    return CodePage::singleByteAscii();
}

} // namespace quillomat::testing_support
