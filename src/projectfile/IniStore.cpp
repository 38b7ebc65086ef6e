/*
 * Turns the text of an INI-style file into sections of entry lines, reads and changes values by
 * key, and turns the result back into text. parse() copies the bytes into m_lines and records each
 * kept line as an offset and a length, so growing that string or moving the store leaves the
 * entries valid. In each section a hash table leads from a key to its first entry. A write appends
 * a new line to m_lines, points the entry at it and sets m_changed, which closeIniFile() asks
 * before it replaces the file. Lines that parse() drops are gone after such a replacement.
 */
#include "IniStore.h"

#include "model/Ascii.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace quillomat {

namespace {

constexpr char kEndOfFileMark = 26;

// Whether the entry line's key, its text before the first "=", is `key` (which holds no "=")
// in any letter case. Most lines differ at once: their "=" does not stand where the key
// would end. Most that match are spelled alike.
bool hasKey(std::string_view entry, std::string_view key)
{
    // With the key "Topic" the entry "A=bcd=x" passes this test too, as it has "=" at position 5;
    // the comparison below then fails, because "A=bcd" holds a "=" and the key does not.
    if (entry.size() <= key.size() || entry[key.size()] != '=')
        return false;
    const std::string_view entryKey = entry.substr(0, key.size());
    return entryKey == key || asciiEqualIgnoreCase(entryKey, key);
}

// The key of an entry line: its text before the first "=".
std::string_view entryKey(std::string_view entry)
{
    return entry.substr(0, entry.find('='));
}

// A hash in which spellings that match in any letter case agree: bit 5 of every byte, the
// bit by which a lower-case letter differs from its upper-case form, is left out. Eight bytes
// are taken at a time.
std::size_t keyHash(std::string_view key)
{
    // Clearing the bit also merges some bytes that are no letters, such as "[" and "{"; that costs
    // a collision at most, since hasKey() and NameEqual compare the text itself.
    constexpr std::uint64_t kFold = 0xDFDFDFDFDFDFDFDFULL;
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = key.size();
    std::size_t at = 0;
    for (; key.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + at, sizeof word);
        hash = (hash ^ (word & kFold)) * kMultiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, key.data() + at, key.size() - at);
    hash = (hash ^ (tail & kFold)) * kMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

int digitValue(char c, int base)
{
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

} // namespace

bool parseIniInteger(std::string_view text, long long& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix without a digit, such as "-", "$" or "0x", is no number.
    if (i == text.size())
        return false;
    // The limit is the magnitude of INT_MIN, so "-2147483648" and "-$80000000" still fit.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return false;
        // The limit is checked after each digit, so the product stays far inside long long however
        // long the text. Without a sign, "2147483648" gets to 214748364 * 10 + 8, one above
        // INT_MAX, and is refused.
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

IniStore IniStore::parse(std::string_view bytes)
{
    IniStore store;
    // Editors on Windows put a byte-order mark before the first line of a UTF-8 file.
    if (bytes.starts_with(kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    // The entries keep their lines where the file has them.
    store.m_lines.assign(bytes);
    // From here the views point into the store's own copy, which makes line.data() - bytes.data()
    // below an offset in m_lines. Nothing may append to m_lines during the loop.
    bytes = store.m_lines;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone; // the section entries go to; kNone drops them
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = findLineBreak(bytes, pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view raw = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;

        const std::size_t mark = raw.find(kEndOfFileMark);
        if (mark == 0)
            break;
        const std::string_view line = raw.substr(0, mark);
        if (line.empty())
            continue;

        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const std::string_view name = line.substr(1, line.size() - 2);
            if (store.hasSection(name)) {
                // After "[A]", a later "[a]" has the same name, so its entries are dropped until a
                // header with a new name comes.
                current = kNone;
            } else {
                current = store.addSection(name);
            }
        } else if (current != kNone && line.find('=') != std::string_view::npos) {
            store.addEntryLine(store.m_sections[current],
                               {static_cast<std::size_t>(line.data() - bytes.data()), line.size()});
        }
    }
    return store;
}

std::string IniStore::format() const
{
    std::size_t size = 0;
    for (const Section& section : m_sections) {
        // The six bytes are "[", "]" and two CR LF pairs; the two per entry are its CR LF.
        // Sections without entries are counted though skipped below, so the sum is never too
        // small.
        size += section.name.size() + 6;
        for (const Line entry : section.entries)
            size += entry.size + 2;
    }
    std::string out;
    out.reserve(size);
    for (const Section& section : m_sections) {
        if (section.entries.empty())
            continue;
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Line entry : section.entries) {
            out += text(entry);
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

std::size_t IniStore::findEntry(const Section& section, std::string_view key, std::size_t hash) const
{
    // A key with "=" in it is no entry's: an entry's key ends at its first "=".
    if (section.keySlots.empty() || key.find('=') != std::string_view::npos)
        return std::string_view::npos;
    // The table's size is a power of two (64, then doubled), so the mask picks a slot from the low
    // bits of the hash. At least half of the slots are free, which guarantees that the probing
    // below ends.
    const std::size_t mask = section.keySlots.size() - 1;
    for (std::size_t slot = hash & mask; section.keySlots[slot].entry != 0; slot = (slot + 1) & mask) {
        const KeySlot& found = section.keySlots[slot];
        if (found.hash == static_cast<std::uint32_t>(hash) && hasKey(text(section.entries[found.entry - 1]), key))
            return found.entry - 1;
    }
    return std::string_view::npos;
}

void IniStore::addEntry(Section& section, Line line, std::size_t hash, bool newKey)
{
    section.entries.push_back(line);
    // A repeated key keeps its line, which format() writes out again, but gets no slot, so that
    // lookups go on finding the first one.
    if (!newKey)
        return;
    auto insert = [&section](KeySlot key) {
        const std::size_t mask = section.keySlots.size() - 1;
        std::size_t slot = key.hash & mask;
        while (section.keySlots[slot].entry != 0)
            slot = (slot + 1) & mask;
        section.keySlots[slot] = key;
    };
    // The first key makes a table of 64 slots. With 32 keys in it, the 33rd gives 66 > 64 and
    // doubles it to 128.
    if ((section.keyCount + 1) * 2 > section.keySlots.size()) {
        const std::vector<KeySlot> old =
            std::exchange(section.keySlots, std::vector<KeySlot>(std::max<std::size_t>(64, section.keySlots.size() * 2)));
        for (const KeySlot key : old) {
            if (key.entry != 0)
                insert(key);
        }
    }
    // The entry was pushed above, so entries.size() is its number plus one, as KeySlot wants it.
    insert({static_cast<std::uint32_t>(section.entries.size()), static_cast<std::uint32_t>(hash)});
    ++section.keyCount;
}

void IniStore::addEntryLine(Section& section, Line line)
{
    const std::string_view key = entryKey(text(line));
    const std::size_t hash = keyHash(key);
    addEntry(section, line, hash, findEntry(section, key, hash) == std::string_view::npos);
}

IniStore::Line IniStore::appendLine(std::string_view key, std::string_view value)
{
    // A key or value read from this store lives in m_lines, which growing may move.
    const std::less_equal<const char*> notAfter;
    auto inLines = [&](std::string_view piece) {
        return notAfter(m_lines.data(), piece.data()) && notAfter(piece.data(), m_lines.data() + m_lines.size());
    };
    // Appending the key could move the string and leave the value's view dangling, so the line is
    // first put together outside m_lines. std::less_equal orders pointers into unrelated strings,
    // which a plain "<=" does not promise.
    if (inLines(key) || inLines(value)) {
        const std::string line = std::string(key).append("=").append(value);
        const Line added{m_lines.size(), line.size()};
        m_lines += line;
        return added;
    }
    const Line added{m_lines.size(), key.size() + 1 + value.size()};
    m_lines.append(key).append("=").append(value);
    return added;
}

std::size_t IniStore::NameHash::operator()(std::string_view name) const
{
    return keyHash(name);
}

bool IniStore::NameEqual::operator()(std::string_view a, std::string_view b) const
{
    return asciiEqualIgnoreCase(a, b);
}

std::size_t IniStore::addSection(std::string_view name)
{
    // This may move the sections already there, so callers keep a section's number, not a
    // reference. No section is ever removed, which keeps the number valid.
    m_sections.emplace_back().name = name;
    m_sectionIndex.emplace(name, m_sections.size() - 1);
    return m_sections.size() - 1;
}

IniStore::SectionId IniStore::findSection(std::string_view name) const
{
    const auto found = m_sectionIndex.find(name);
    return {found == m_sectionIndex.end() ? std::string_view::npos : found->second};
}

IniStore::SectionId IniStore::sectionForWriting(std::string_view name)
{
    const SectionId found = findSection(name);
    // Creating a section does not mark the store as changed, and format() skips it until it has an
    // entry.
    return found.number != std::string_view::npos ? found : SectionId{addSection(name)};
}

bool IniStore::hasSection(std::string_view name) const
{
    return findSection(name).number != std::string_view::npos;
}

std::string_view IniStore::readString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const
{
    return readString(findSection(section), key, fallback);
}

std::string_view IniStore::readString(SectionId section, std::string_view key, std::string_view fallback) const
{
    if (section.number == std::string_view::npos)
        return fallback;
    const Section& found = m_sections[section.number];
    const std::size_t number = findEntry(found, key, keyHash(key));
    // findEntry() has made sure that "=" stands right after the key, so the key "topic" in
    // "Topic=a=b" gives the text from position 6, "a=b".
    return number == std::string_view::npos ? fallback : text(found.entries[number]).substr(key.size() + 1);
}

bool IniStore::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    return readBool(findSection(section), key, fallback);
}

bool IniStore::readBool(SectionId section, std::string_view key, bool fallback) const
{
    long long value = 0;
    if (!parseIniInteger(readString(section, key, ""), value))
        return fallback;
    return value != 0;
}

void IniStore::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    writeString(sectionForWriting(section), key, value);
}

void IniStore::writeString(SectionId section, std::string_view key, std::string_view value)
{
    // The id must stand for a section: the npos of a findSection() that found nothing is no index.
    Section& target = m_sections[section.number];
    const std::size_t hash = keyHash(key);
    const std::size_t number = findEntry(target, key, hash);
    if (number != std::string_view::npos) {
        const std::string_view entry = text(target.entries[number]);
        // starts_with() heeds letter case, so writing "Topic" over "topic=1" is a change even when
        // the value is 1.
        if (entry.starts_with(key) && entry.substr(key.size() + 1) == value)
            return;
    }
    m_changed = true;
    const Line line = appendLine(key, value);
    // The entry keeps its place in the section, and its slot stays right because the new spelling
    // of the key has the same hash.
    if (number != std::string_view::npos)
        target.entries[number] = line;
    else if (key.find('=') == std::string_view::npos)
        addEntry(target, line, hash, true);
    else
        addEntryLine(target, line); // the line's key ends before the key's own "="
}

void IniStore::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

void IniStore::writeBool(SectionId section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::string readIniFile(const std::filesystem::path& path)
{
    try {
        return readFile(path);
    } catch (const FileError& error) {
        const std::error_code code = error.code();
        // A path that leads through something other than a folder counts as a missing file too.
        // Other errors go on to the caller, so that an unreadable file is not taken for an empty
        // one.
        if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory)
            return {};
        throw error.as(FileError::Role::Project);
    }
}

IniStore openIniFile(const std::filesystem::path& path)
{
    return IniStore::parse(readIniFile(path));
}

bool closeIniFile(const std::filesystem::path& path, const IniStore& store)
{
    // The store is const here, so changed() stays true after a write and a second close would
    // write again.
    if (!store.changed())
        return false;
    replaceFile(path, store.format());
    return true;
}

} // namespace quillomat
