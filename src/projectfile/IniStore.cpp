#include "IniStore.h"

#include "model/Ascii.h"
#include "platform/FileSystem.h"

#include <climits>

namespace quillomat {

namespace {

constexpr char kEndOfFileMark = 26;

// Whether the entry line's key, its text before the first "=", is `key` in any letter case.
// Most lines differ at once: their "=" does not stand where the key would end.
bool hasKey(std::string_view entry, std::string_view key)
{
    return entry.size() > key.size() && entry[key.size()] == '=' && key.find('=') == std::string_view::npos &&
           asciiEqualIgnoreCase(entry.substr(0, key.size()), key);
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
    if (i == text.size())
        return false;
    // The limit is the magnitude of INT_MIN, so "-2147483648" and "-$80000000" still fit.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return false;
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
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone; // the section entries go to; kNone drops them
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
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
            if (store.findSection(name)) {
                current = kNone;
            } else {
                current = store.addSection(name);
            }
        } else if (current != kNone && line.find('=') != std::string_view::npos) {
            store.m_sections[current].entries.emplace_back(line);
        }
    }
    return store;
}

std::string IniStore::format() const
{
    std::string out;
    for (const Section& section : m_sections) {
        if (section.entries.empty())
            continue;
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const std::string& entry : section.entries) {
            out += entry;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

std::string IniStore::sectionKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        c = asciiUpper(c);
    return key;
}

std::size_t IniStore::addSection(std::string_view name)
{
    m_sections.push_back({std::string(name), {}});
    m_sectionIndex.emplace(sectionKey(name), m_sections.size() - 1);
    return m_sections.size() - 1;
}

const IniStore::Section* IniStore::findSection(std::string_view name) const
{
    const auto found = m_sectionIndex.find(sectionKey(name));
    return found == m_sectionIndex.end() ? nullptr : &m_sections[found->second];
}

bool IniStore::hasSection(std::string_view name) const
{
    return findSection(name) != nullptr;
}

IniStore::Section* IniStore::findSection(std::string_view name)
{
    return const_cast<Section*>(static_cast<const IniStore*>(this)->findSection(name));
}

std::string IniStore::readString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    if (const Section* found = findSection(section)) {
        for (const std::string& entry : found->entries) {
            if (hasKey(entry, key))
                return entry.substr(entry.find('=') + 1);
        }
    }
    return std::string(fallback);
}

bool IniStore::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    long long value = 0;
    if (!parseIniInteger(readString(section, key, ""), value))
        return fallback;
    return value != 0;
}

void IniStore::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append("=").append(value);

    Section* target = findSection(section);
    if (!target)
        target = &m_sections[addSection(section)];
    for (std::string& entry : target->entries) {
        if (hasKey(entry, key)) {
            if (entry != line) {
                entry = std::move(line);
                m_changed = true;
            }
            return;
        }
    }
    target->entries.push_back(std::move(line));
    m_changed = true;
}

void IniStore::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::string readIniFile(const std::filesystem::path& path)
{
    try {
        return readFile(path);
    } catch (const FileError& error) {
        const std::error_code code = error.code();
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
    if (!store.changed())
        return false;
    replaceFile(path, store.format());
    return true;
}

} // namespace quillomat
