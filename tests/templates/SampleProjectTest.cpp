// The sample project in examples/: written exactly as the program writes a project file,
// every answer filled, and enough list items for every numbered placeholder of the templates.

#include "ShippedFiles.h"
#include "TestSupport.h"
#include "model/Catalogue.h"
#include "projectfile/ProjectFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillomat;
using namespace quillomat::templatecheck;
namespace fs = std::filesystem;

namespace {

// Cuts the bytes after each CR LF pair and leaves the pairs out. Text after the last pair is not
// returned; it fails the expectation instead, so "a\r\n\r\n" gives "a" and "", while "a\r\nb"
// gives "a" and a failure. A lone CR or LF does not split and stays inside its line.
std::vector<std::string> crLfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, bytes.size()) << "the file does not end with CR LF";
    return lines;
}

TEST(SampleProject, IsLaidOutAsTheProgramWritesIt)
{
    const std::string bytes = test::readBytes(kSampleProject);
    const std::vector<std::string> lines = crLfLines(bytes);
    // The header, one line for each catalogue field and an empty last line, so the file ends with
    // two CR LF pairs. This must be an ASSERT because the loop below indexes lines by field.
    ASSERT_EQ(lines.size(), kFieldCount + 2);
    EXPECT_EQ(lines.front(), "[Project]");
    EXPECT_EQ(lines.back(), "");
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const FieldInfo& info = catalogue()[i];
        const std::string& line = lines[i + 1];
        const std::string prefix = std::string(info.key) + "=";
        ASSERT_EQ(line.substr(0, prefix.size()), prefix) << "line " << i + 2;
        // The limit covers key, equals sign and answer together, without the CR LF.
        EXPECT_LE(line.size(), 255u) << info.key << ": longer lines are cut when the file is read";
        EXPECT_GT(line.size(), prefix.size()) << info.key << " is empty";
        // The CR LF pairs are already gone, so a CR or LF found here is a lone one. Angle brackets
        // are what encloses a placeholder in the text templates.
        EXPECT_EQ(line.find_first_of("\r\n<>"), std::string::npos) << info.key;
    }
    EXPECT_EQ(lines[1], "CB1=1");
    EXPECT_EQ(lines[2], "CB2=0");
    EXPECT_EQ(lines[3], "CB3=0");
    EXPECT_EQ(lines[4], "OutputDirectory=sourdough-letters");
}

TEST(SampleProject, SavingItAgainChangesNothing)
{
    ProjectRecord record;
    loadProject(kSampleProject, record);
    test::TempDir folder;
    const fs::path copy = folder / "sourdough.prj";
    // The copy keeps the save away from the source tree. Saving over identical bytes must report
    // Unchanged; the second save goes to a path with no file, so its bytes show the whole layout
    // that the program writes.
    test::writeBytes(copy, test::readBytes(kSampleProject));
    EXPECT_EQ(saveProject(copy, record), SaveResult::Unchanged);
    const fs::path fresh = folder / "fresh.prj";
    EXPECT_EQ(saveProject(fresh, record), SaveResult::Written);
    EXPECT_EQ(test::readBytes(fresh), test::readBytes(kSampleProject));
}

TEST(SampleProject, AnswersEveryQuestion)
{
    ProjectRecord record;
    loadProject(kSampleProject, record);
    EXPECT_TRUE(record.flag(Field::CheckBox1));
    for (const FieldInfo& info : catalogue()) {
        // Flags are left out because a cleared box, such as CB2=0, is an answer too.
        if (info.kind != FieldKind::Flag) {
            EXPECT_FALSE(record.text(info.field).empty()) << info.name;
        }
        if (info.kind == FieldKind::List) {
            for (std::string_view item : record.items(info.field))
                EXPECT_FALSE(item.empty()) << info.name << " has an empty item";
        }
    }
}

TEST(SampleProject, HasEnoughItemsForTheTemplates)
{
    ProjectRecord record;
    loadProject(kSampleProject, record);
    // Minimums kept by hand. NumberedPlaceholdersStayWithinTheSampleProjectsItems compares the
    // same project with the numbers that the templates really use.
    const std::vector<std::pair<Field, std::size_t>> fewest{
        {Field::Bonuses, 5},      {Field::BonusesDescriptions, 5}, {Field::badlogic_parts, 3},
        {Field::Consequences, 3}, {Field::Corrections, 3},         {Field::Facts, 5},
        {Field::Discoveries, 8},  {Field::Testimonials, 4},        {Field::TestimonialAuthors, 4},
    };
    for (const auto& [field, count] : fewest)
        EXPECT_GE(record.itemCount(field), count) << fieldInfo(field).name;
    // The minimums alone would let 5 testimonials with 4 authors pass.
    EXPECT_EQ(record.itemCount(Field::Testimonials), record.itemCount(Field::TestimonialAuthors))
        << "every testimonial needs its author";
    EXPECT_EQ(record.itemCount(Field::badlogic_parts), record.itemCount(Field::Consequences))
        << "every part of the misconception needs its consequence";
    // Items 1 and 2 of the bonus list stand for the two one-line bonuses.
    const auto bonuses = record.items(Field::Bonuses);
    ASSERT_GE(bonuses.size(), 2u);
    EXPECT_EQ(bonuses[0], record.text(Field::bonus_1));
    EXPECT_EQ(bonuses[1], record.text(Field::bonus_2));
}

} // namespace
