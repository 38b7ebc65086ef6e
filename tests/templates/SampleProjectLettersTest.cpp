// The hundred letters of every sample project in examples/: sellers the letters were not
// written for, with lists of any length. No placeholder may be left in a letter, every item
// of a list must show where the letters present that list, and the sales page's address
// must stay whole (text) and be a link (HTML).

#include "ShippedFiles.h"
#include "TemplateCheck.h"
#include "TestSupport.h"
#include "generation/GenerationRun.h"
#include "generation/ListLines.h"
#include "generation/Wording.h"
#include "projectfile/ProjectFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace quillomat;
using namespace quillomat::templatecheck;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> sampleProjects()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() == ".prj")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Letter
{
    std::string name; // "Template7.txt"
    PlaceholderForm form;
    std::string templateText;
    std::string text;
};

struct ProducedProject
{
    ProjectRecord record;
    RunResult result{};
    std::vector<Letter> letters;
};

// Each project's letters are produced once, into a folder that lives as long as the tests.
const ProducedProject& produced(const std::string& project)
{
    static std::map<std::string, std::unique_ptr<ProducedProject>> cache;
    static test::TempDir folder;
    std::unique_ptr<ProducedProject>& entry = cache[project];
    if (entry)
        return *entry;
    entry = std::make_unique<ProducedProject>();
    loadProject(kExamples / (project + ".prj"), entry->record);
    RunSettings settings;
    settings.templateFolder = kTemplateFolder;
    settings.outputFolder = folder / project;
    settings.templates = templateList(true, true);
    RunObserver observer;
    entry->result = runGeneration(entry->record, settings, observer, CodePage::utf8());
    for (const TemplateEntry& templateEntry : templateList(true, true)) {
        const std::string name = templateEntry.fileName();
        const PlaceholderForm form =
            templateEntry.kind == TemplateKind::Html ? PlaceholderForm::Html : PlaceholderForm::Text;
        if (fs::exists(folder / project / name))
            entry->letters.push_back(
                {name, form, test::readBytes(kTemplateFolder / name), test::readBytes(folder / project / name)});
    }
    return *entry;
}

// A text letter with the line breaks taken out: the wrapping only ever adds CR LF, so an
// answer that was put in whole is found in it whole.
std::string unwrapped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0)
            ++i;
        else
            out += text[i];
    }
    return out;
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class SampleProjectLetters : public ::testing::TestWithParam<std::string>
{
};

TEST_P(SampleProjectLetters, AreAllProduced)
{
    const ProducedProject& project = produced(GetParam());
    EXPECT_EQ(project.result.outcome, RunOutcome::Produced);
    EXPECT_EQ(project.letters.size(), 2u * kTemplatesPerKind);
}

TEST_P(SampleProjectLetters, HoldNoPlaceholder)
{
    std::string leftovers;
    for (const Letter& letter : produced(GetParam()).letters)
        leftovers += describe(letter.name, leftoverPlaceholders(letter.text, letter.form));
    EXPECT_EQ(leftovers, "");
}

// The wording forms are chosen before a letter is written: none of their syntax reaches it.
TEST_P(SampleProjectLetters, HoldNoWordingForm)
{
    for (const Letter& letter : produced(GetParam()).letters) {
        for (const char* syntax : {"[if ", "[one ", "[several ", "[none ", "| else: ", "| one: ", "| several: ",
                                   "| none: "})
            EXPECT_EQ(letter.text.find(syntax), std::string::npos) << letter.name << " holds \"" << syntax << "\"";
    }
}

// Every item of a list shows in at least one letter that presents the list on a repeated
// line; a list that no letter presents loses all its items.
TEST_P(SampleProjectLetters, ShowEveryListedItemWhereItsListIsPresented)
{
    const ProducedProject& project = produced(GetParam());
    const auto& steps = substitutionSteps();
    std::map<std::size_t, std::vector<const Letter*>> presenting; // numbered step -> letters
    for (const Letter& letter : project.letters) {
        const std::string chosen = chooseWording(letter.templateText, letter.form, project.record, CodePage::utf8());
        for (const RepeatedLine& line : templateLists(chosen, letter.form, CodePage::utf8()).repeated) {
            for (const NumberedPlaceholder& placeholder : line.lists) {
                auto& letters = presenting[placeholder.step];
                if (std::find(letters.begin(), letters.end(), &letter) == letters.end())
                    letters.push_back(&letter);
            }
        }
    }
    for (std::size_t step = 0; step < steps.size(); ++step) {
        if (!steps[step].numbered)
            continue;
        const std::vector<std::string_view> items = project.record.items(steps[step].answer);
        const std::string list = stepName(step);
        for (std::size_t n = firstFilledItem(step); n <= items.size(); ++n) {
            const std::string item(items[n - 1]);
            if (item.empty())
                continue;
            const auto shows = [&](const Letter* letter) {
                return (letter->form == PlaceholderForm::Text ? unwrapped(letter->text) : letter->text).find(item) !=
                       std::string::npos;
            };
            const std::vector<const Letter*>& letters = presenting[step];
            EXPECT_TRUE(std::any_of(letters.begin(), letters.end(), shows))
                << list << " item " << n << " (\"" << item << "\") shows in none of the " << letters.size()
                << " letters that present the list";
        }
    }
}

// Every letter sells: with a price answered, each one states it, next to the call to action;
// an offer answer left empty leaves no label behind it.
TEST_P(SampleProjectLetters, StateThePriceAndLeaveNoEmptyOfferLine)
{
    const ProducedProject& project = produced(GetParam());
    const std::string price = project.record.text(Field::price);
    for (const Letter& letter : project.letters) {
        const std::string text = letter.form == PlaceholderForm::Text ? unwrapped(letter.text) : letter.text;
        if (price.empty())
            EXPECT_EQ(text.find("Your price:"), std::string::npos) << letter.name;
        else
            EXPECT_NE(text.find(price), std::string::npos) << letter.name << " does not state the price";
        for (const auto& [field, label] : {std::pair{Field::regular_price, "Regular price:"},
                                           std::pair{Field::delivery, "What you receive:"},
                                           std::pair{Field::offer_ends, "Offer ends:"},
                                           std::pair{Field::contact, "Get in touch:"}}) {
            if (project.record.text(field).empty() || (field != Field::contact && price.empty()))
                EXPECT_EQ(text.find(label), std::string::npos) << letter.name << ": " << label << " with no answer";
            else
                EXPECT_NE(text.find(label), std::string::npos) << letter.name << ": no " << label;
        }
    }
}

// Text letters keep the address whole on a line, HTML letters make it a link.
TEST_P(SampleProjectLetters, KeepTheAddressWholeAndLinked)
{
    const ProducedProject& project = produced(GetParam());
    const std::string address = project.record.text(Field::Location);
    ASSERT_FALSE(address.empty());
    std::size_t shown = 0;
    for (const Letter& letter : project.letters) {
        if (letter.form == PlaceholderForm::Text) {
            EXPECT_EQ(occurrences(letter.text, address), occurrences(unwrapped(letter.text), address))
                << letter.name << ": the wrapping cut the address " << address;
            EXPECT_EQ(occurrences(letter.text, address), occurrences(letter.text, "\r\n" + address + "\r\n"))
                << letter.name << ": the address " << address << " does not stand alone on its line";
        } else {
            const std::size_t all = occurrences(letter.text, address);
            const std::size_t links = occurrences(letter.text, "href=\"" + address + "\"");
            const std::size_t linkTexts = occurrences(letter.text, "\">" + address + "</a>");
            EXPECT_EQ(all, links + linkTexts) << letter.name << ": the address " << address << " outside a link";
        }
        shown += occurrences(letter.text, address);
    }
    EXPECT_GT(shown, 0u);
}

// The HTML title as the text letter writes it: the entities of the rendered templates back
// to their ASCII forms.
std::string plainTitle(const std::string& html)
{
    const std::size_t start = html.find("<title>");
    const std::size_t end = html.find("</title>");
    if (start == std::string::npos || end == std::string::npos)
        return "(no title)";
    std::string title = html.substr(start + 7, end - start - 7);
    static const std::vector<std::pair<std::string, std::string>> kEntities{
        {"&lsquo;", "'"}, {"&rsquo;", "'"}, {"&ldquo;", "\""}, {"&rdquo;", "\""}, {"&ndash;", "--"}, {"&mdash;", "--"},
        {"&lt;", "<"},    {"&gt;", ">"},    {"&quot;", "\""},  {"&#39;", "'"},    {"&amp;", "&"}};
    for (const auto& [entity, plain] : kEntities) {
        for (std::size_t at = title.find(entity); at != std::string::npos; at = title.find(entity, at + plain.size()))
            title.replace(at, entity.size(), plain);
    }
    return title;
}

// Every letter can go out as it is: the text letter starts with its subject on a line of its
// own, the HTML letter's title is the same subject, no subject is cut by an inbox (60
// characters) and no two of the fifty are the same.
TEST_P(SampleProjectLetters, CarryASubjectThatFitsAnInbox)
{
    const ProducedProject& project = produced(GetParam());
    std::map<std::string, std::string> subjects; // "TemplateN" -> subject
    for (const Letter& letter : project.letters) {
        if (letter.form != PlaceholderForm::Text)
            continue;
        const std::string stem = letter.name.substr(0, letter.name.find('.'));
        ASSERT_TRUE(letter.text.starts_with("Subject: ")) << letter.name;
        const std::size_t end = letter.text.find("\r\n");
        ASSERT_NE(end, std::string::npos) << letter.name;
        EXPECT_EQ(letter.text.compare(end, 4, "\r\n\r\n"), 0) << letter.name << ": the subject runs on a second line";
        subjects[stem] = letter.text.substr(9, end - 9);
        EXPECT_LE(subjects[stem].size(), 60u) << letter.name << ": \"" << subjects[stem] << "\"";
        EXPECT_FALSE(subjects[stem].empty()) << letter.name;
    }
    EXPECT_EQ(subjects.size(), static_cast<std::size_t>(kTemplatesPerKind));
    std::map<std::string, std::string> seen; // subject -> the first letter with it
    for (const auto& [stem, subject] : subjects) {
        const auto [first, fresh] = seen.emplace(subject, stem);
        EXPECT_TRUE(fresh) << stem << " and " << first->second << " share the subject \"" << subject << "\"";
    }
    for (const Letter& letter : project.letters) {
        if (letter.form == PlaceholderForm::Html) {
            const std::string stem = letter.name.substr(0, letter.name.find('.'));
            EXPECT_EQ(plainTitle(letter.text), subjects[stem]) << letter.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, SampleProjectLetters, ::testing::ValuesIn(sampleProjects()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

} // namespace
