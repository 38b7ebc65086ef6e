#include "projectfile/ProjectFile.h"

#include "TestSupport.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", from);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(from) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// Every field holds a value of its own, so a field stored under a wrong key shows.
ProjectRecord filledRecord()
{
    ProjectRecord record;
    record.setFlag(Field::CheckBox2, true);
    for (const FieldInfo& info : catalogue()) {
        if (info.kind == FieldKind::List)
            record.setText(info.field, std::string(info.name) + " one\r\n" + std::string(info.name) + " two\r\n");
        else if (info.kind != FieldKind::Flag)
            record.setText(info.field, "value of " + std::string(info.name));
    }
    return record;
}

ProjectRecord loaded(const fs::path& path)
{
    ProjectRecord record;
    record.setText(Field::Topic, "stale");
    loadProject(path, record);
    return record;
}

ProjectRecord loadBytes(const TempDir& dir, const std::string& bytes)
{
    writeBytes(dir / "p.prj", bytes);
    return loaded(dir / "p.prj");
}

std::string crlf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// One "key=value" line per question in record order under [Project], CR LF after each and
// an empty line at the end; a fresh project asks for all the templates.
TEST(ProjectFile, FreshProjectWritesEveryKeyInRecordOrder)
{
    TempDir dir;
    EXPECT_EQ(saveProject(dir / "new.prj", ProjectRecord()), SaveResult::Written);
    std::string expected = "[Project]\r\n";
    for (const FieldInfo& info : catalogue()) {
        const char* value = info.kind != FieldKind::Flag ? "" : info.field == Field::CheckBox1 ? "1" : "0";
        expected += std::string(info.key) + "=" + value + "\r\n";
    }
    expected += "\r\n";
    EXPECT_EQ(readBytes(dir / "new.prj"), expected);
}

TEST(ProjectFile, FilledRecordRoundTripsInRecordOrder)
{
    TempDir dir;
    const ProjectRecord record = filledRecord();
    ASSERT_EQ(saveProject(dir / "p.prj", record), SaveResult::Written);
    EXPECT_EQ(loaded(dir / "p.prj"), record);
    const std::vector<std::string> lines = splitCrLf(readBytes(dir / "p.prj"));
    ASSERT_EQ(lines.size(), kFieldCount + 2);
    for (const FieldInfo& info : catalogue()) {
        std::string value;
        if (info.kind == FieldKind::Flag)
            value = record.flag(info.field) ? "1" : "0";
        else if (info.kind == FieldKind::List)
            value = std::string(info.name) + " one~~" + std::string(info.name) + " two~~";
        else
            value = "value of " + std::string(info.name);
        EXPECT_EQ(lines[static_cast<std::size_t>(indexOf(info.field)) + 1], std::string(info.key) + "=" + value);
    }
}

TEST(ProjectFile, SavingAnUnchangedProjectDoesNotTouchTheFile)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    const ProjectRecord record = filledRecord();
    ASSERT_EQ(saveProject(path, record), SaveResult::Written);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
    const auto past = fs::last_write_time(path); // as the file system keeps it, maybe coarser
    const std::string before = readBytes(path);

    EXPECT_EQ(saveProject(path, record), SaveResult::Unchanged);
    EXPECT_EQ(saveProject(path, loaded(path)), SaveResult::Unchanged);
    EXPECT_EQ(fs::last_write_time(path), past);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"p.prj"});

    ProjectRecord changed = record;
    changed.setText(Field::Topic, "chess");
    EXPECT_EQ(saveProject(path, changed), SaveResult::Written);
    EXPECT_NE(fs::last_write_time(path), past);
}

struct LoadCase
{
    const char* name;
    std::string bytes;
    std::function<void(ProjectRecord&)> expect; // turns a default record into the expected one
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class Loading : public testing::TestWithParam<LoadCase>
{
};

TEST_P(Loading, GivesTheRecordTheRulesSay)
{
    TempDir dir;
    ProjectRecord expected;
    GetParam().expect(expected);
    EXPECT_EQ(loadBytes(dir, GetParam().bytes), expected);
}

const auto noChoice = [](ProjectRecord& r) { r.setFlag(Field::CheckBox1, false); };

INSTANTIATE_TEST_SUITE_P(
    ProjectFile, Loading,
    testing::Values(
        LoadCase{"FlagsAllZeroClearTheChoice", crlf({"[Project]", "CB1=0", "CB2=0", "CB3=0"}), noChoice},
        LoadCase{"LastSetFlagWins", crlf({"[Project]", "CB1=1", "CB2=0", "CB3=1"}),
                 [](ProjectRecord& r) { r.setFlag(Field::CheckBox3, true); }},
        LoadCase{"MissingCB1DefaultsToSetButCB2Wins", crlf({"[Project]", "CB2=$1"}),
                 [](ProjectRecord& r) { r.setFlag(Field::CheckBox2, true); }},
        LoadCase{"FlagWithTrailingBlankGivesItsDefault", crlf({"[Project]", "CB1=0", "CB2=1 ", "CB3= 0"}), noChoice},
        LoadCase{"NamesInAnyLetterCase", crlf({"[PROJECT]", "topic=golf", "cb3=1", "ACTIVITY 2=a2", "bonuses=a~~b"}),
                 [](ProjectRecord& r) {
                     r.setText(Field::Topic, "golf");
                     r.setFlag(Field::CheckBox3, true);
                     r.setText(Field::activity_2, "a2");
                     r.setText(Field::Bonuses, "a\r\nb");
                 }},
        LoadCase{"BlankBeforeEqualsIsPartOfTheKey", crlf({"[Project]", "Topic =golf", "Product= p "}),
                 [](ProjectRecord& r) { r.setText(Field::Product, " p "); }},
        LoadCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF" + crlf({"[Project]", "Topic=golf", "CB3=1"}),
                 [](ProjectRecord& r) {
                     r.setText(Field::Topic, "golf");
                     r.setFlag(Field::CheckBox3, true);
                 }},
        LoadCase{"CrOnlyFile", "[Project]\rTopic=golf\rBonuses=a~~b\rCB2=1\r",
                 [](ProjectRecord& r) {
                     r.setText(Field::Topic, "golf");
                     r.setText(Field::Bonuses, "a\r\nb");
                     r.setFlag(Field::CheckBox2, true);
                 }},
        LoadCase{"ByteOrderMarkAndCrOnly", "\xEF\xBB\xBF[Project]\rTopic=golf\r",
                 [](ProjectRecord& r) { r.setText(Field::Topic, "golf"); }},
        LoadCase{"FieldNameIsNoKey", crlf({"[Project]", "activity_2=x", "BonusesDescriptions=y"}),
                 [](ProjectRecord&) {}},
        LoadCase{"LineBreakCodeFromTheLeft", crlf({"[Project]", "Facts=a~~~b", "Corrections=~~~~", "Topic=a~~b"}),
                 [](ProjectRecord& r) {
                     r.setText(Field::Facts, "a\r\n~b");
                     r.setText(Field::Corrections, "\r\n\r\n");
                     r.setText(Field::Topic, "a~~b");
                 }},
        LoadCase{"Char26LineEndsTheFile",
                 crlf({"[Project]", "Topic=golf",
                       "\x1A"
                       "Product=p",
                       "Site=s"}),
                 [](ProjectRecord& r) { r.setText(Field::Topic, "golf"); }},
        LoadCase{"SecondProjectSectionIsIgnored",
                 crlf({"[Project]", "Topic=first", "[Other]", "x=1", "[project]", "Topic=second", "Product=p"}),
                 [](ProjectRecord& r) { r.setText(Field::Topic, "first"); }},
        LoadCase{"LfOnlyFile", "[Project]\nTopic=golf\nCB2=1\n",
                 [](ProjectRecord& r) {
                     r.setText(Field::Topic, "golf");
                     r.setFlag(Field::CheckBox2, true);
                 }},
        LoadCase{"EmptyFile", "", [](ProjectRecord&) {}},
        LoadCase{"OnlyLineBreaksAndBlanks", "\r\n \t\r\n\n", [](ProjectRecord&) {}},
        LoadCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", [](ProjectRecord&) {}},
        LoadCase{"ProjectSectionAfterOthers", crlf({"; notes", "[Other]", "a=1", "[project]", "Topic=golf"}),
                 [](ProjectRecord& r) { r.setText(Field::Topic, "golf"); }},
        LoadCase{"EmptyProjectSection", crlf({"[Project]"}), [](ProjectRecord&) {}},
        LoadCase{"TabFormFeedAndEscapeAreText", crlf({"[Project]", "Topic=a\tb\f\x1B"}),
                 [](ProjectRecord& r) { r.setText(Field::Topic, "a\tb\f\x1B"); }}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(ProjectFile, MissingFileLoadsTheDefaults)
{
    TempDir dir;
    EXPECT_EQ(loaded(dir / "absent.prj"), ProjectRecord());
    EXPECT_EQ(loaded(dir / "no-folder" / "absent.prj"), ProjectRecord());
    EXPECT_FALSE(fs::exists(dir / "absent.prj"));
}

// Files that other programs wrote, which are no project: loading refuses them with the
// reason, and saving never rewrites them.
struct NotAProjectCase
{
    const char* name;
    std::string bytes;
    NotAProjectReason reason;
};

void PrintTo(const NotAProjectCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotAProject : public testing::TestWithParam<NotAProjectCase>
{
};

// "[Project]\r\nTopic=golf\r\n" as UTF-16, little- or big-endian.
std::string utf16(bool littleEndian, bool byteOrderMark)
{
    std::string out = byteOrderMark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char c : std::string_view("[Project]\r\nTopic=golf\r\n")) {
        out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

TEST_P(NotAProject, IsRefusedByLoadingAndSavingAndNeverRewritten)
{
    TempDir dir;
    const fs::path path = dir / "other.prj";
    writeBytes(path, GetParam().bytes);
    const auto expectRefusal = [&](const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "not refused";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::NotAProject);
            EXPECT_EQ(error.path(), path);
            EXPECT_EQ(error.code(), make_error_code(GetParam().reason));
        }
    };

    EXPECT_EQ(notAProjectReason(GetParam().bytes), GetParam().reason);
    ProjectRecord record;
    record.setText(Field::Topic, "kept");
    expectRefusal([&] { loadProject(path, record); });
    EXPECT_EQ(record.text(Field::Topic), "kept");
    expectRefusal([&] { saveProject(path, record); });
    EXPECT_EQ(readBytes(path), GetParam().bytes);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"other.prj"});
}

const std::string kShoppingList = "milk\r\neggs\r\nflour=2kg\r\n";

INSTANTIATE_TEST_SUITE_P(
    ProjectFile, NotAProject,
    testing::Values(
        NotAProjectCase{"ShoppingList", kShoppingList, NotAProjectReason::NoProjectSection},
        NotAProjectCase{"OtherIniFile", crlf({"[Desktop Entry]", "Name=Quillomat", "Exec=quillomat"}),
                        NotAProjectReason::NoProjectSection},
        NotAProjectCase{"ProjectSectionAfterTheEndOfFileMark", crlf({"notes", "\x1A[Project]", "Topic=golf"}),
                        NotAProjectReason::NoProjectSection},
        NotAProjectCase{"ProjectWordWithoutBrackets", crlf({"Project", "Topic=golf"}),
                        NotAProjectReason::NoProjectSection},
        NotAProjectCase{"Utf16LittleEndianFromNotepad", utf16(true, true), NotAProjectReason::Utf16Text},
        NotAProjectCase{"Utf16BigEndian", utf16(false, true), NotAProjectReason::Utf16Text},
        NotAProjectCase{"Utf16WithoutByteOrderMark", utf16(true, false), NotAProjectReason::BinaryData},
        NotAProjectCase{"Elf",
                        std::string("\x7F"
                                    "ELF\x02\x01\x01\0\0\0[Project]\nTopic=x\n",
                                    28),
                        NotAProjectReason::BinaryData},
        NotAProjectCase{"Png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), NotAProjectReason::BinaryData},
        NotAProjectCase{"Gzip", std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10), NotAProjectReason::BinaryData},
        NotAProjectCase{"ProjectWithANulByte", std::string("[Project]\r\nTopic=a\0b\r\n", 22),
                        NotAProjectReason::BinaryData},
        NotAProjectCase{"ProjectWithAVerticalTab", crlf({"[Project]", "Topic=a\vb"}), NotAProjectReason::BinaryData}),
    [](const testing::TestParamInfo<NotAProjectCase>& info) { return std::string(info.param.name); });

TEST(ProjectFile, LargeNotAProjectFileIsNeverRewritten)
{
    TempDir dir;
    const fs::path path = dir / "photo.prj";
    std::string bytes;
    for (int i = 0; i < 1 << 20; ++i)
        bytes += static_cast<char>((i * 131) ^ (i >> 7));
    writeBytes(path, bytes);
    ProjectRecord record;
    record.setText(Field::Topic, "golf");
    EXPECT_THROW(saveProject(path, record), FileError);
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(ProjectFile, SavingKeepsTheByteOrderMarkOutAndTheAnswersIn)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    writeBytes(path, "\xEF\xBB\xBF[Project]\rTopic=golf\rProduct=p\r");
    ProjectRecord record = loaded(path);
    EXPECT_EQ(record.text(Field::Product), "p");
    record.setText(Field::Site, "s");
    ASSERT_EQ(saveProject(path, record), SaveResult::Written);
    const std::string bytes = readBytes(path);
    EXPECT_TRUE(bytes.starts_with("[Project]\r\nTopic=golf\r\nProduct=p\r\nCB1=1\r\n")) << bytes;
    EXPECT_EQ(loaded(path), record);
}

struct RoundTripCase
{
    const char* name;
    Field field;
    std::string text;
    std::string storedLine;
    std::string loadedText;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RoundTrip, StoresAndLoadsTheText)
{
    TempDir dir;
    ProjectRecord record;
    record.setText(GetParam().field, GetParam().text);
    ASSERT_EQ(saveProject(dir / "p.prj", record), SaveResult::Written);
    const std::vector<std::string> lines = splitCrLf(readBytes(dir / "p.prj"));
    ASSERT_EQ(lines.size(), kFieldCount + 2);
    EXPECT_EQ(lines[static_cast<std::size_t>(indexOf(GetParam().field)) + 1], GetParam().storedLine);
    EXPECT_EQ(loaded(dir / "p.prj").text(GetParam().field), GetParam().loadedText);
}

const std::string k300(300, 't');

INSTANTIATE_TEST_SUITE_P(
    ProjectFile, RoundTrip,
    testing::Values(
        RoundTripCase{"BlanksAreKept", Field::Topic, "  golf  ", "Topic=  golf  ", "  golf  "},
        RoundTripCase{"ThreeHundredCharacterTestimonialIsKeptWhole", Field::Testimonials, k300, "Testimonials=" + k300,
                      k300},
        RoundTripCase{"ListWithTrailingLineBreak", Field::Bonuses, "a\r\nb\r\n", "Bonuses=a~~b~~", "a\r\nb\r\n"},
        RoundTripCase{"TildesInsideAnItemSplitIt", Field::Facts, "x~~y\r\nz", "Facts=x~~y~~z", "x\r\ny\r\nz"},
        RoundTripCase{"LoneLineBreaksAreStoredAsCrLf", Field::Facts, "a\nb\rc", "Facts=a~~b~~c", "a\r\nb\r\nc"},
        RoundTripCase{"EmptyItems", Field::Discoveries, "\r\n\r\n", "Discoveries=~~~~", "\r\n\r\n"},
        RoundTripCase{"EqualsAndBracketsInAValue", Field::Site, "[a=b]", "Site=[a=b]", "[a=b]"},
        RoundTripCase{"QuotedFolder", Field::OutputDirectory, "\"C:\\Letters\"", "OutputDirectory=\"C:\\Letters\"",
                      "\"C:\\Letters\""},
        RoundTripCase{"EightBitText", Field::Product, "caf\xC3\xA9 \xE9", "Product=caf\xC3\xA9 \xE9",
                      "caf\xC3\xA9 \xE9"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(ProjectFile, SavingIntoAnExistingFileKeepsItsOtherSectionsAndEntries)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    writeBytes(path, crlf({"; written by hand", "[Before]", "b=1", "", "[project]", "Extra=kept", "TOPIC=old",
                           "Product=p", "", "[After]", "a=2", "x", "[Empty]"}));
    ProjectRecord record;
    record.setText(Field::Topic, "golf");
    ASSERT_EQ(saveProject(path, record), SaveResult::Written);

    const std::vector<std::string> lines = splitCrLf(readBytes(path));
    // [Before] 2 lines + empty, [project] with Extra, Topic and Product in place, then the missing keys,
    // empty, [After] 2 + empty.
    ASSERT_EQ(lines.size(), 3u + 1u + kFieldCount + 1u + 1u + 3u);
    EXPECT_EQ(lines[0], "[Before]");
    EXPECT_EQ(lines[3], "[project]");
    EXPECT_EQ(lines[4], "Extra=kept");
    EXPECT_EQ(lines[5], "Topic=golf");
    EXPECT_EQ(lines[6], "Product=");
    EXPECT_EQ(lines[7], "CB1=1");
    EXPECT_EQ(lines[8], "CB2=0");
    EXPECT_EQ(lines[9], "CB3=0");
    EXPECT_EQ(lines[10], "OutputDirectory=");
    EXPECT_EQ(lines[11], "Experts=");
    EXPECT_EQ(lines[lines.size() - 4], "");
    EXPECT_EQ(lines[lines.size() - 3], "[After]");
    EXPECT_EQ(lines[lines.size() - 2], "a=2");
    EXPECT_EQ(lines[lines.size() - 1], "");
    EXPECT_EQ(loaded(path), record);
}

// A project saved before the offer was asked about: it loads with the offer empty, and a save
// that answers the offer adds its five keys after Question3 and keeps the keys it does not know.
TEST(ProjectFile, ProjectWithoutTheOfferLoadsAndGainsIt)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    writeBytes(path, crlf({"[Project]", "CB1=1", "Topic=golf", "Question3=Why?", "Newer=kept", ""}));
    ProjectRecord record = loaded(path);
    for (const Field field : {Field::price, Field::regular_price, Field::delivery, Field::offer_ends, Field::contact})
        EXPECT_EQ(record.text(field), "") << fieldInfo(field).key;
    EXPECT_EQ(record.text(Field::Question3), "Why?");

    record.setText(Field::price, "$49");
    record.setText(Field::contact, "hello@paperkite.example");
    ASSERT_EQ(saveProject(path, record), SaveResult::Written);

    const std::vector<std::string> lines = splitCrLf(readBytes(path));
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_EQ(lines[4], "Newer=kept");
    EXPECT_LT(at("Question3=Why?"), at("price=$49"));
    EXPECT_EQ(at("regular_price=") - at("price=$49"), 1);
    EXPECT_EQ(at("delivery=") - at("price=$49"), 2);
    EXPECT_EQ(at("offer_ends=") - at("price=$49"), 3);
    EXPECT_EQ(at("contact=hello@paperkite.example") - at("price=$49"), 4);
    EXPECT_EQ(loaded(path), record);
}

TEST(ProjectFile, ExtraSectionAfterProjectStaysAfterIt)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    ASSERT_EQ(saveProject(path, ProjectRecord()), SaveResult::Written);
    writeBytes(path, readBytes(path) + crlf({"[Notes]", "n=1"}));
    ProjectRecord record;
    record.setText(Field::Facts, "f");
    ASSERT_EQ(saveProject(path, record), SaveResult::Written);
    const std::string bytes = readBytes(path);
    EXPECT_TRUE(bytes.ends_with("contact=\r\n\r\n[Notes]\r\nn=1\r\n\r\n")) << bytes;
    EXPECT_TRUE(bytes.starts_with("[Project]\r\nCB1=1\r\n"));
}

TEST(ProjectFile, DuplicateProjectSectionIsGoneAfterAChangingSave)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    ASSERT_EQ(saveProject(path, ProjectRecord()), SaveResult::Written);
    const std::string withDuplicate = readBytes(path) + crlf({"[PROJECT]", "Topic=second", ""});
    writeBytes(path, withDuplicate);

    EXPECT_EQ(loaded(path), ProjectRecord());
    EXPECT_EQ(saveProject(path, ProjectRecord()), SaveResult::Unchanged);
    EXPECT_EQ(readBytes(path), withDuplicate) << "dropping it alone is no change";

    ProjectRecord record;
    record.setText(Field::Topic, "first");
    ASSERT_EQ(saveProject(path, record), SaveResult::Written);
    const std::string bytes = readBytes(path);
    EXPECT_EQ(bytes.find("second"), std::string::npos);
    EXPECT_EQ(bytes.find("[PROJECT]"), std::string::npos);
    EXPECT_EQ(splitCrLf(bytes).size(), kFieldCount + 2);
}

// Permission bits and symbolic links: Windows has the read-only attribute instead, and only
// privileged users may make links there.
#if QUILLOMAT_POSIX_FAULTS
TEST(ProjectFile, SaveKeepsTheFilesPermissions)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        writeBytes(path, "[Project]\r\nTopic=x\r\n");
        fs::permissions(path, mode);
        ProjectRecord record;
        record.setText(Field::Topic, "y" + std::to_string(static_cast<int>(mode)));
        ASSERT_EQ(saveProject(path, record), SaveResult::Written);
        EXPECT_EQ(fs::status(path).permissions(), mode);
        EXPECT_EQ(loaded(path), record);
    }
}

TEST(ProjectFile, SymlinkedProjectIsReplacedThroughItsLink)
{
    TempDir dir;
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "target.prj";
    ASSERT_EQ(saveProject(target, ProjectRecord()), SaveResult::Written);
    fs::create_symlink(fs::path("real") / "target.prj", dir / "link.prj");

    ProjectRecord record;
    record.setText(Field::Topic, "through the link");
    ASSERT_EQ(saveProject(dir / "link.prj", record), SaveResult::Written);
    EXPECT_TRUE(fs::is_symlink(dir / "link.prj"));
    EXPECT_EQ(loaded(target), record);
    EXPECT_EQ(listFolder(dir / "real"), std::vector<std::string>{"target.prj"});
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"link.prj", "real"}));
}

#endif

TEST(ProjectFile, LongNamesAndPathsHaveNoLimit)
{
    TempDir dir;
    fs::path folder = dir.path();
    for (int i = 0; i < 6; ++i)
        folder /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(folder);
    const fs::path path = folder / (std::string(251, 'n') + ".prj"); // 255 bytes: the longest name
    ASSERT_GT(path.string().size(), 600u);
    const ProjectRecord record = filledRecord();
    ASSERT_EQ(saveProject(path, record), SaveResult::Written);
    EXPECT_EQ(loaded(path), record);
#if QUILLOMAT_POSIX_FAULTS
    EXPECT_EQ(listFolder(folder).size(), 1u);
#else
    // The standard library of MinGW lists no folder past MAX_PATH; the file layer reaches it
    // through the "\\?\" form. Wine has no MAX_PATH limit at all, so there this test shows
    // only that the long form is taken as it is.
    EXPECT_TRUE(fs::exists(path));
#endif
}

TEST(ProjectFile, ListCodingIsReversibleExceptForTildes)
{
    EXPECT_EQ(encodeListText("a\r\nb\r\n"), "a~~b~~");
    EXPECT_EQ(encodeListText("a\nb\r"), "a~~b~~");
    EXPECT_EQ(decodeListText("a~~b~~"), "a\r\nb\r\n");
    EXPECT_EQ(decodeListText("~~~"), "\r\n~");
    EXPECT_EQ(decodeListText("~"), "~");
    EXPECT_EQ(decodeListText("~~~~~"), "\r\n\r\n~");
}

} // namespace
