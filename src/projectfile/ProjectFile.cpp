#include "ProjectFile.h"

#include "Ascii.h"
#include "FileSystem.h"

namespace quillomat {

namespace {

constexpr std::string_view kLineBreakCode = "~~";

// The flags' values when the file lacks them: the choice of a fresh project.
bool flagDefault(Field field)
{
    return field == Field::CheckBox1;
}

} // namespace

std::string encodeListText(std::string_view text)
{
    const std::string normalised = normaliseLineBreaks(text);
    std::string out;
    out.reserve(normalised.size());
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        if (normalised[i] == '\r' && i + 1 < normalised.size() && normalised[i + 1] == '\n') {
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
    for (const FieldInfo& info : catalogue()) {
        switch (info.kind) {
        case FieldKind::Flag:
            store.writeBool(kProjectSection, info.key, record.flag(info.field));
            break;
        case FieldKind::List:
            store.writeString(kProjectSection, info.key, encodeListText(record.text(info.field)));
            break;
        case FieldKind::Folder:
        case FieldKind::Line:
            store.writeString(kProjectSection, info.key, record.text(info.field));
            break;
        }
    }
}

ProjectRecord readProject(const IniStore& store)
{
    ProjectRecord record;
    // Applied one after another as radio buttons: of several set flags the last one
    // wins, and a cleared one leaves the others alone, so all three "0" clear the choice.
    for (const FieldInfo& info : catalogue()) {
        switch (info.kind) {
        case FieldKind::Flag:
            record.setFlag(info.field, store.readBool(kProjectSection, info.key, flagDefault(info.field)));
            break;
        case FieldKind::List:
            record.setText(info.field, decodeListText(store.readString(kProjectSection, info.key, "")));
            break;
        case FieldKind::Folder:
        case FieldKind::Line:
            record.setText(info.field, store.readString(kProjectSection, info.key, ""));
            break;
        }
    }
    return record;
}

void loadProject(const std::filesystem::path& path, ProjectRecord& record)
{
    record = readProject(openIniFile(path));
}

SaveResult saveProject(const std::filesystem::path& path, const ProjectRecord& record)
{
    return saveProject(path, record, nullptr);
}

SaveResult saveProject(const std::filesystem::path& path, const ProjectRecord& record, ByteSink* sink,
                       std::string* failure)
{
    IniStore store = openIniFile(path);
    writeProject(store, record);
    try {
        return closeIniFile(path, store, sink) ? SaveResult::Written : SaveResult::Unchanged;
    } catch (const FileError& error) {
        // Any failure to write is the one warning; the old file is still there, untouched.
        if (failure)
            *failure = error.what();
        return SaveResult::NotWritable;
    }
}

std::string writeWarningText(const std::filesystem::path& path)
{
    std::string name = path.filename().string();
    for (char& c : name)
        c = asciiUpper(c);
    return "The program is unable to write to the " + name +
           " file. \rPlease check to see whether this file is available. In order for \r"
           "this software to work properly, this file's attributes must \r"
           "be set to Archive and it must not be used by any other programs.";
}

} // namespace quillomat
