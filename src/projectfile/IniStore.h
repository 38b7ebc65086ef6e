#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillomat {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The sections and entry lines of an INI-style file, with the reading and writing
// rules of project files. Section names and keys are matched without regard to the
// letter case of A to Z and are never trimmed: "Topic =x" has the key "Topic ".
// Lines are kept whole, however long.
class IniStore
{
public:
    // Reads bytes by the file's line rules: a UTF-8 byte-order mark at the start is skipped,
    // a line ends at CR LF, at a lone LF or at a lone CR, character 26 at the start of a line ends the text and
    // inside a line ends that line, empty lines and lines without "=" are dropped,
    // as are entries before the first "[name]" header and every later section whose
    // name was already met. The result counts as unchanged.
    static IniStore parse(std::string_view bytes);

    // Every section that holds an entry: "[name]", its entry lines, an empty line,
    // each line ending in CR LF.
    std::string format() const;

    // The text after the first "=" of the section's first entry with this key, or
    // `fallback` when the section or key is absent. The text stays valid until the store changes.
    std::string_view readString(std::string_view section, std::string_view key, std::string_view fallback) const;

    // The value as a 32-bit signed integer, non-zero meaning true: blanks, then an
    // optional sign, then decimal digits or hexadecimal ones after "$", "x" or "0x".
    // Anything else, an empty value, a number out of range or an absent key gives `fallback`.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Sets the entry "key=value": the first entry with the key is replaced when it
    // differs in any byte (letter case included), else the entry is appended to the
    // section, which is created after the last one when missing.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    // Whether the store holds a section of that name (in any letter case).
    bool hasSection(std::string_view name) const;

    // A section found once for many reads or writes of its keys. findSection() gives an id
    // that reads every key as absent when the store lacks the section; sectionForWriting()
    // creates the section (after the last one) when it is missing.
    struct SectionId
    {
        std::size_t number;
    };
    SectionId findSection(std::string_view name) const;
    SectionId sectionForWriting(std::string_view name);
    std::string_view readString(SectionId section, std::string_view key, std::string_view fallback) const;
    bool readBool(SectionId section, std::string_view key, bool fallback) const;
    void writeString(SectionId section, std::string_view key, std::string_view value);
    void writeBool(SectionId section, std::string_view key, bool value);

    // Whether a write added or changed an entry since parse().
    bool changed() const { return m_changed; }

private:
    // An entry line: `size` bytes from `from` in m_lines.
    struct Line
    {
        std::size_t from = 0;
        std::size_t size = 0;
    };

    struct KeySlot
    {
        std::uint32_t entry = 0; // the entry's number plus one; 0 marks a free slot
        std::uint32_t hash = 0;  // the low bits of its key's hash
    };

    struct Section
    {
        std::string name; // spelled as first met
        std::vector<Line> entries;
        // The first entry of each key, found by the key's hash in any letter case: an open
        // table at least twice as large as the keys it holds, so that finding a key costs the
        // same however long the section.
        std::vector<KeySlot> keySlots;
        std::size_t keyCount = 0;
    };

    std::string_view text(Line line) const { return std::string_view(m_lines).substr(line.from, line.size); }
    // The number of the first entry of the section whose key is `key` in any letter case, or
    // npos; `hash` is the key's keyHash().
    std::size_t findEntry(const Section& section, std::string_view key, std::size_t hash) const;
    // Appends the entry line to the section; its key, of hash `hash`, is indexed when `newKey`
    // says that no earlier entry has it.
    void addEntry(Section& section, Line line, std::size_t hash, bool newKey);
    // The same for a line whose key may already be there.
    void addEntryLine(Section& section, Line line);
    // Adds "key=value" to m_lines.
    Line appendLine(std::string_view key, std::string_view value);

    // Section names hash and compare in any letter case, so that finding one costs the same
    // however many sections a file holds, and looking one up copies nothing.
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct NameEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::size_t addSection(std::string_view name);

    // The bytes of every entry line: those read, then those written, one after the other. A
    // line that a write replaces stays behind unused, so that an entry never moves.
    std::string m_lines;
    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::size_t, NameHash, NameEqual> m_sectionIndex;
    bool m_changed = false;
};

// Parses the value of readBool(); false when it is no 32-bit signed integer.
bool parseIniInteger(std::string_view text, long long& value);

// The bytes of the file at `path`; none when the file does not exist. An existing file
// that cannot be read throws FileError(CannotOpen, Role::Project).
std::string readIniFile(const std::filesystem::path& path);

// Open: the store of the file at `path`; an empty store when the file does not exist.
// An existing file that cannot be read throws FileError(CannotOpen, Role::Project).
IniStore openIniFile(const std::filesystem::path& path);

// Close: replaces the file atomically with the store's content when it changed.
// Returns whether it wrote; throws FileError when the file could not be written
// (it is then left as it was).
bool closeIniFile(const std::filesystem::path& path, const IniStore& store);

} // namespace quillomat
