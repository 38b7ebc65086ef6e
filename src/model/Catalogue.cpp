#include "Catalogue.h"

#include "model/Ascii.h"

namespace quillomat {

namespace {

// What every row must hold, checked when the table is compiled: a row that breaks one of
// these fails the build instead of a test or a user's run.

constexpr bool rowsAreInRecordOrder()
{
    int page = 0;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const FieldInfo& info = kCatalogue[i];
        if (static_cast<std::size_t>(info.field) != i || info.page < page || info.page >= static_cast<int>(kPageCount))
            return false;
        page = info.page;
    }
    return true;
}

constexpr bool keysAreDistinct()
{
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (kCatalogue[i].key.empty() || kCatalogue[i].question.empty())
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (asciiEqualIgnoreCase(kCatalogue[i].key, kCatalogue[j].key))
                return false;
        }
    }
    return true;
}

// A flag and the folder fill no placeholder; every answer fills at least one. A list's
// spellings each hold one "#" for the item number, with text after it so that item 1 never
// matches the start of item 10; a line's hold none.
constexpr bool placeholdersFitTheirKind()
{
    for (const FieldInfo& info : kCatalogue) {
        const bool answer = info.kind == FieldKind::Line || info.kind == FieldKind::List;
        if ((placeholderCount(info) > 0) != answer)
            return false;
        for (std::size_t i = 0; i < placeholderCount(info); ++i) {
            const std::string_view spelling = placeholderSpelling(info, i);
            const std::size_t hash = spelling.find('#');
            if (spelling.size() < 3 || spelling.front() != '<')
                return false;
            if (info.kind == FieldKind::List && (hash == std::string_view::npos || hash + 1 == spelling.size() ||
                                                 spelling.find('#', hash + 1) != std::string_view::npos))
                return false;
            if (info.kind != FieldKind::List && hash != std::string_view::npos)
                return false;
        }
    }
    return true;
}

static_assert(rowsAreInRecordOrder(), "a row out of record order or on a page that does not exist");
static_assert(keysAreDistinct(), "two rows share a key, or a row has no key or question");
static_assert(placeholdersFitTheirKind(), "a row's placeholders do not fit its kind");

} // namespace

std::optional<Field> fieldByKey(std::string_view key)
{
    for (const FieldInfo& info : catalogue()) {
        if (asciiEqualIgnoreCase(info.key, key))
            return info.field;
    }
    return std::nullopt;
}

const std::array<std::string_view, kPageCount>& pageCaptions()
{
    static constexpr std::array<std::string_view, kPageCount> captions{
        "Welcome",  "General", "Identify Field",  "Teachings", "Methods", "Guarantee",
        "Mistakes", "Bonuses", "Lessons Learned", "Benefits",  "Offer",   "Finish"};
    return captions;
}

} // namespace quillomat
