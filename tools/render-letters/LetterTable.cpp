#include "LetterTable.h"

#include "Strings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace renderletters {

namespace {

// "bonus 3" -> ("bonus ", 3, ""), "badlogic part 2 consequence" -> ("badlogic part ", 2,
// " consequence"); names without a blank before a number stay whole.
struct NameParts
{
    std::string prefix;
    int number = 0;
    std::string suffix;
};

std::optional<NameParts> numbered(std::string_view name)
{
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (isDigit(name[i]) && name[i - 1] == ' ') {
            std::size_t end = i;
            while (end < name.size() && isDigit(name[end]))
                ++end;
            if (end - i > 3)
                return std::nullopt;
            return NameParts{std::string(name.substr(0, i)), std::stoi(std::string(name.substr(i, end - i))),
                             std::string(name.substr(end))};
        }
    }
    return std::nullopt;
}

std::string numberRanges(std::set<int> numbers)
{
    std::string out;
    for (auto it = numbers.begin(); it != numbers.end();) {
        int last = *it;
        auto next = std::next(it);
        while (next != numbers.end() && *next == last + 1) {
            last = *next;
            ++next;
        }
        if (!out.empty())
            out += "/";
        out += std::to_string(*it);
        if (last != *it)
            out += "-" + std::to_string(last);
        it = next;
    }
    return out;
}

// The placeholders of a letter in short: "activity, product, bonus 3-5, fact 1/3".
std::string answersUsed(const Letter& letter, const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> groups; // (prefix, suffix), first appearance order
    std::map<std::pair<std::string, std::string>, std::set<int>> numbers;
    std::vector<std::string> order; // names as shown, with "#" standing for a number group
    for (const std::string& placeholder : letter.placeholders) {
        std::string name = placeholder.substr(1, placeholder.size() - 2);
        if (name == "practitioner" && text.find("<practitioner>s") != std::string::npos)
            name = "practitioner(s)";
        if (const auto parts = numbered(name)) {
            const auto key = std::make_pair(parts->prefix, parts->suffix);
            if (!numbers.contains(key))
                groups.push_back(key);
            numbers[key].insert(parts->number);
            order.push_back("#" + parts->prefix + "#" + parts->suffix);
        } else {
            order.push_back(name);
        }
    }
    std::vector<std::string> shown;
    for (const std::string& name : order) {
        std::string item = name;
        if (name.front() == '#') {
            const std::size_t split = name.find('#', 1);
            const auto key = std::make_pair(name.substr(1, split - 1), name.substr(split + 1));
            item = key.first + numberRanges(numbers[key]) + key.second;
        }
        if (std::find(shown.begin(), shown.end(), item) == shown.end())
            shown.push_back(item);
    }
    std::string out;
    for (const std::string& item : shown)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

std::string markdownCell(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '<' || c == '|' || c == '*' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::string renderReadme(const std::vector<Letter>& letters, const std::vector<std::string>& texts)
{
    std::map<std::string, int> lengths;
    for (const Letter& letter : letters)
        ++lengths[letter.length];
    std::ostringstream out;
    out << "# Letter templates\n"
           "\n"
           "The program fills these templates with the answers of a project and writes one letter per\n"
           "template. Each letter comes twice: `TemplateN.html` for the HTML letters and `TemplateN.txt` for\n"
           "the plain-text letters. In the text files placeholders are written `<activity>`; in the HTML\n"
           "files `&lt;activity&gt;`. Each text paragraph is one line, which the program wraps at 65\n"
           "columns once the answers are in.\n"
           "\n"
           "Do not edit these files by hand: they are rendered from `templates-src/letterNN.txt`, and a test\n"
           "fails when they differ from what the sources give. After changing a source, run\n"
           "\n"
           "    build/bin/render-letters templates-src Templates\n"
           "\n"
        << letters.size() << " letters: " << lengths["short"] << " short, " << lengths["medium"] << " medium, "
        << lengths["long"]
        << " long. \"Answers used\" lists the placeholders each letter uses, without\n"
           "their brackets (\"fact 1-3\" stands for fact 1 to fact 3, \"fact 1/3\" for fact 1 and fact 3).\n"
           "\"fact #\" is a line written once for every fact the seller lists, \"fact #..3\" one for each of at\n"
           "most the first three, \"fact #2..\" one for each from the second on; the bonus lists start at\n"
           "bonus 3, as bonus 1 and bonus 2 are answers of their own.\n"
           "\n"
           "| # | Title | Angle | Length | Answers used | Subject |\n"
           "|---:|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const Letter& letter = letters[i];
        // The angle stays the third column: the program reads it from here to name the letters.
        out << "| " << letter.number << " | " << markdownCell(letter.title) << " | " << markdownCell(letter.angle)
            << " | " << letter.length << " | " << markdownCell(answersUsed(letter, texts[i])) << " | "
            << markdownCell(letter.subject) << " |\n";
    }
    std::string text = out.str();
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += kCrLf;
        else
            crlf += c;
    }
    return crlf;
}

} // namespace renderletters
