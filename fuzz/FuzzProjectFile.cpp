// Feeds arbitrary bytes to the project file reader and checks, for every input:
//  - reading never crashes, and what the store writes reads back to the same store;
//  - the record read from the input saves into it and reads back the same;
//  - a record built from the input, saved into the input taken as an existing file and
//    loaded again, comes back as it was, apart from the two things the format cannot
//    hold (character 26 ends a line; "~~" typed inside a list item reads as a line break);
//  - saving the loaded record once more changes nothing.

#include "model/ProjectRecord.h"
#include "projectfile/IniStore.h"
#include "projectfile/ProjectFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace quillomat;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Splits the input at NUL bytes: the first piece picks the choice, the others fill the
// fields in record order.
ProjectRecord recordFrom(std::string_view bytes)
{
    ProjectRecord record;
    std::size_t from = 0;
    auto next = [&]() {
        const std::size_t end = std::min(bytes.find('\0', from), bytes.size());
        const std::string_view piece = from < bytes.size() ? bytes.substr(from, end - from) : std::string_view();
        from = end + 1;
        return piece;
    };
    const std::string_view choice = next();
    const int flag = choice.empty() ? 0 : static_cast<unsigned char>(choice.front()) % 4;
    if (flag == 0)
        record.setFlag(Field::CheckBox1, false);
    else
        record.setFlag(static_cast<Field>(flag - 1), true);
    for (const FieldInfo& info : catalogue()) {
        if (info.kind != FieldKind::Flag)
            record.setText(info.field, next());
    }
    return record;
}

// Whether `reloaded` is `record` as the format gives it back: each answer up to a character
// 26, and a list with "~~" in an item read back with a line break there.
bool readsBackAs(const ProjectRecord& reloaded, const ProjectRecord& record)
{
    for (const FieldInfo& info : catalogue()) {
        if (info.kind == FieldKind::Flag) {
            if (reloaded.flag(info.field) != record.flag(info.field))
                return false;
            continue;
        }
        std::string_view text = record.text(info.field);
        text = text.substr(0, text.find('\x1A'));
        const bool recoded = info.kind == FieldKind::List && text.find('~') != std::string_view::npos;
        if (reloaded.text(info.field) != (recoded ? decodeListText(encodeListText(text)) : std::string(text)))
            return false;
    }
    return true;
}

void checkInteger(std::string_view text)
{
    long long value = 0;
    const bool parsed = parseIniInteger(text, value);
    if (parsed)
        check(value >= INT32_MIN && value <= INT32_MAX, "integer in range");
    // Plain decimal numbers must agree with the standard library.
    const bool plain = !text.empty() && text.find_first_not_of("0123456789-", 0) == std::string_view::npos &&
                       text.find('-', 1) == std::string_view::npos;
    if (plain) {
        std::int32_t expected = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        const bool whole = error == std::errc() && end == text.data() + text.size();
        check(parsed == whole, "decimal accepted exactly when from_chars accepts it");
        if (whole)
            check(value == expected, "decimal value");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkInteger(bytes.substr(0, 40));

    // The input as a file that is opened: what was opened saves unchanged into it.
    IniStore store = IniStore::parse(bytes);
    check(!store.changed(), "a parsed store is unchanged");
    const ProjectRecord loaded = readProject(store);
    writeProject(store, loaded);
    check(readProject(store) == loaded, "an opened record saves and loads unchanged");

    // The same file saved with other answers; it keeps whatever else the input holds.
    const ProjectRecord record = recordFrom(bytes);
    writeProject(store, record);
    const std::string formatted = store.format();
    IniStore saved = IniStore::parse(formatted);
    // Entries read from a file never hold a character 26; an answer may, and ends its line there.
    if (formatted.find('\x1A') == std::string::npos)
        check(saved.format() == formatted, "format reads back to itself");
    const ProjectRecord reloaded = readProject(saved);
    check(readsBackAs(reloaded, record), "save then load gives the record back");
    writeProject(saved, reloaded);
    check(!saved.changed(), "saving the loaded record again changes nothing");
    return 0;
}
