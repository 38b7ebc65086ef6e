#include "TestSupport.h"
#include "model/AnswerRules.h"
#include "projectfile/ProjectFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

namespace {

// Where an odd byte stands in an answer: {B} is the byte.
struct Shape
{
    const char* name;
    FieldKind kind;
    std::string pattern;
};

const std::vector<Shape> kShapes = {
    {"alone", FieldKind::Line, "{B}"},
    {"inside", FieldKind::Line, "a{B}z"},
    {"doubled at the start", FieldKind::Line, "{B}{B}z"},
    {"at the end", FieldKind::Line, "a{B}"},
    {"folder", FieldKind::Folder, "/x{B}/y{B}"},
    {"list alone", FieldKind::List, "{B}"},
    {"list item end", FieldKind::List, "a{B}\r\nz"},
    {"list item start", FieldKind::List, "a\r\n{B}z"},
    {"list item alone", FieldKind::List, "a\r\n{B}\r\nz"},
    {"list last item end", FieldKind::List, "a\r\nz{B}"},
    {"list before the last break", FieldKind::List, "a\r\nz{B}\r\n"},
    {"list doubled", FieldKind::List, "a{B}{B}\r\n{B}{B}"},
};

Field fieldOfKind(FieldKind kind, std::size_t nth)
{
    std::vector<Field> fields;
    for (const FieldInfo& info : catalogue()) {
        if (info.kind == kind)
            fields.push_back(info.field);
    }
    return fields[nth % fields.size()];
}

std::string withByte(const std::string& pattern, char byte)
{
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 3, "{B}") == 0) {
            text += byte;
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string shown(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F)
            out += "\\x" + std::string(1, "0123456789ABCDEF"[byte >> 4]) + "0123456789ABCDEF"[byte & 15];
        else
            out += c;
    }
    return out;
}

// Every byte value in every shape of answer: each answer the rule accepts reads back exactly
// after a save and a load. All accepted answers of one byte go into one project, each in a
// field of the right kind, so that neighbouring entries are checked too.
TEST(AnswerRoundTrip, EveryAcceptedAnswerReadsBackExactly)
{
    TempDir dir;
    int accepted = 0;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        ProjectRecord record;
        record.setFlag(Field::CheckBox3, true);
        for (std::size_t s = 0; s < kShapes.size(); ++s) {
            const Field field = fieldOfKind(kShapes[s].kind, s);
            const std::string text = withByte(kShapes[s].pattern, byte);
            if (answerProblem(field, text))
                continue;
            record.setText(field, text);
            ++accepted;
        }
        const fs::path path = dir / ("byte" + std::to_string(value) + ".prj");
        ASSERT_EQ(saveProject(path, record), SaveResult::Written);
        ProjectRecord loaded;
        loadProject(path, loaded);
        EXPECT_TRUE(loaded.flag(Field::CheckBox3));
        for (const FieldInfo& info : catalogue()) {
            if (info.kind != FieldKind::Flag) {
                EXPECT_EQ(shown(loaded.text(info.field)), shown(record.text(info.field)))
                    << info.name << " with byte " << value;
            }
        }
    }
    // Tab, form feed, escape and every printable or high byte in every shape, and the line
    // breaks in the shapes where they are no problem.
    EXPECT_GT(accepted, 200 * static_cast<int>(kShapes.size()));
}

// The rule refuses no more than it must: each refused answer of these kinds would come back
// different after a save and a load.
TEST(AnswerRoundTrip, EveryRefusedAnswerWouldNotReadBack)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    for (const char byte : {'~', '\x1A'}) {
        for (std::size_t s = 0; s < kShapes.size(); ++s) {
            const Field field = fieldOfKind(kShapes[s].kind, s);
            const std::string text = withByte(kShapes[s].pattern, byte);
            if (!answerProblem(field, text))
                continue;
            ProjectRecord record;
            record.setText(field, text);
            fs::remove(path);
            ASSERT_EQ(saveProject(path, record), SaveResult::Written);
            ProjectRecord loaded;
            loadProject(path, loaded);
            EXPECT_NE(shown(loaded.text(field)), shown(record.text(field))) << kShapes[s].name;
        }
    }
}

} // namespace
