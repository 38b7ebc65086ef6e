/*
 * Moves a ProjectRecord to and from the project section of an IniStore, and refuses files that
 * hold something else. The catalogue drives both directions: the kind of each field decides how
 * its value is coded, so reading and writing have to treat a kind alike. Loading and saving both
 * go through openProjectFile(), which checks the raw bytes before it parses them and the sections
 * afterwards. Saving changes the store read from the existing file, so that entries the catalogue
 * does not name survive.
 */
#include "ProjectFile.h"

#include "model/AnswerRules.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace quillomat {

namespace {

constexpr std::string_view kLineBreakCode = "~~";

// The flags' values when the file lacks them: the choice of a fresh project.
bool flagDefault(Field field)
{
    // The same value is used when a flag's text is there but is no number.
    return field == Field::CheckBox1;
}

class NotAProjectCategory : public std::error_category
{
public:
    const char* name() const noexcept override { return "quillomat.project"; }
    std::string message(int value) const override
    {
        switch (static_cast<NotAProjectReason>(value)) {
        case NotAProjectReason::NoProjectSection:
            return "no [Project] section";
        case NotAProjectReason::Utf16Text:
            return "UTF-16 text";
        case NotAProjectReason::BinaryData:
            return "binary data";
        }
        return "not a project file";
    }
};

bool onlyBlanksAndLineBreaks(std::string_view bytes)
{
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::optional<NotAProjectReason> encodingReason(std::string_view bytes)
{
    // The marks are tested first, so that a file starting with one is reported as UTF-16 whatever
    // other bytes it holds.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return NotAProjectReason::Utf16Text;
    if (std::any_of(bytes.begin(), bytes.end(), isBinaryByte))
        return NotAProjectReason::BinaryData;
    return std::nullopt;
}

std::optional<NotAProjectReason> contentReason(std::string_view bytes, const IniStore& store)
{
    // The header alone is enough; the section may be without entries.
    if (store.hasSection(kProjectSection))
        return std::nullopt;
    // parse() skipped the mark only in its own view. Left in place here, it would get a file of
    // nothing but the mark and blanks refused.
    if (bytes.starts_with(kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    if (onlyBlanksAndLineBreaks(bytes))
        return std::nullopt;
    return NotAProjectReason::NoProjectSection;
}

[[noreturn]] void refuse(const std::filesystem::path& path, NotAProjectReason reason)
{
    throw FileError(FileError::Kind::NotAProject, path, make_error_code(reason), FileError::Role::Project);
}

// Reads the file as a project, refusing one that holds something else.
IniStore openProjectFile(const std::filesystem::path& path)
{
    // A missing file gives no bytes, passes both checks and ends as an empty store, so a new
    // project needs no case of its own.
    const std::string bytes = readIniFile(path);
    if (const auto reason = encodingReason(bytes))
        refuse(path, *reason);
    IniStore store = IniStore::parse(bytes);
    if (const auto reason = contentReason(bytes, store))
        refuse(path, *reason);
    return store;
}

} // namespace

const std::error_category& notAProjectCategory()
{
    // Error codes compare their categories by address, so there has to be exactly one object, made
    // on first use.
    static const NotAProjectCategory category;
    return category;
}

std::error_code make_error_code(NotAProjectReason reason)
{
    return {static_cast<int>(reason), notAProjectCategory()};
}

std::optional<NotAProjectReason> notAProjectReason(std::string_view bytes)
{
    if (const auto reason = encodingReason(bytes))
        return reason;
    return contentReason(bytes, IniStore::parse(bytes));
}

std::string encodeListText(std::string_view text)
{
    const std::string normalised = normaliseLineBreaks(text);
    std::string out;
    out.reserve(normalised.size());
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        if (normalised[i] == '\r' && i + 1 < normalised.size() && normalised[i + 1] == '\n') {
            // A line break in the value would end the entry line in the file. "a", CR LF, "b"
            // becomes "a~~b", the same length, so the reserved size is exact.
            out += kLineBreakCode;
            ++i;
        } else {
            out += normalised[i];
        }
    }
    return out;
}

std::string decodeListText(std::string_view stored)
{
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored.substr(i, kLineBreakCode.size()) == kLineBreakCode) {
            out += "\r\n";
            // The loop adds the last step itself. Codes are taken from the left: "a~~~b" gives
            // "a", CR LF, "~b".
            i += kLineBreakCode.size() - 1;
        } else {
            out += stored[i];
        }
    }
    return out;
}

void writeProject(IniStore& store, const ProjectRecord& record)
{
    // The flags go first and in record order, as the catalogue lists them.
    const IniStore::SectionId section = store.sectionForWriting(kProjectSection);
    // Entries the store lacks are appended in this order, while those already there are replaced
    // where they stand.
    for (const FieldInfo& info : catalogue()) {
        switch (info.kind) {
        case FieldKind::Flag:
            store.writeBool(section, info.key, record.flag(info.field));
            break;
        case FieldKind::List:
            store.writeString(section, info.key, encodeListText(record.text(info.field)));
            break;
        case FieldKind::Folder:
        case FieldKind::Line:
            store.writeString(section, info.key, record.text(info.field));
            break;
        }
    }
}

ProjectRecord readProject(const IniStore& store)
{
    ProjectRecord record;
    // Applied one after another as radio buttons: of several set flags the last one
    // wins, and a cleared one leaves the others alone, so all three "0" clear the choice.
    const IniStore::SectionId section = store.findSection(kProjectSection);
    for (const FieldInfo& info : catalogue()) {
        switch (info.kind) {
        case FieldKind::Flag:
            record.setFlag(info.field, store.readBool(section, info.key, flagDefault(info.field)));
            break;
        case FieldKind::List:
            record.setText(info.field, decodeListText(store.readString(section, info.key, "")));
            break;
        case FieldKind::Folder:
        case FieldKind::Line:
            record.setText(info.field, store.readString(section, info.key, ""));
            break;
        }
    }
    return record;
}

void loadProject(const std::filesystem::path& path, ProjectRecord& record)
{
    // The record is assigned only once reading has succeeded; when openProjectFile() throws, it
    // keeps its old content.
    record = readProject(openProjectFile(path));
}

SaveResult saveProject(const std::filesystem::path& path, const ProjectRecord& record,
                       std::optional<FileError>* failure)
{
    // This stands outside the try block on purpose: a file that cannot be read or is no project
    // throws to the caller, and only a failed write becomes NotWritable.
    IniStore store = openProjectFile(path);
    writeProject(store, record);
    try {
        return closeIniFile(path, store) ? SaveResult::Written : SaveResult::Unchanged;
    } catch (const FileError& error) {
        // Any failure to write is the one warning; the old file is still there, untouched.
        if (failure)
            failure->emplace(error);
        return SaveResult::NotWritable;
    }
}

} // namespace quillomat
