// render-letters: turns the letter sources (letter01.txt to letter50.txt, a small markup
// described in templates-src/README.md) into the templates the program ships:
// TemplateN.html, TemplateN.txt and the table of letters in README.md.
//
//   render-letters SRC_DIR OUT_DIR          write every file whose content changes
//   render-letters --check SRC_DIR OUT_DIR  write nothing; name every file that differs
//
// Exit status: 0 done (or, with --check, every file agrees), 1 some file differs (--check),
// 2 a source error (reported as FILE:LINE: message), a file that cannot be read or written,
// or a wrong command line.
//
// LetterParser reads a source into a Letter; TextRenderer and HtmlRenderer write its two
// templates and LetterTable the table of letters. This file holds the files and the command.

#include "HtmlRenderer.h"
#include "LetterParser.h"
#include "LetterTable.h"
#include "Strings.h"
#include "TextRenderer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace renderletters;
namespace fs = std::filesystem;

constexpr int kLetterCount = 50;

class IoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::optional<std::string> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        throw IoError("cannot read " + path.string());
    return buffer.str();
}

void writeWhole(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw IoError("cannot write " + path.string());
}

// letterNN.txt with NN from 01 to 50 gives N; other names give nothing.
std::optional<int> letterNumber(const std::string& fileName)
{
    if (fileName.size() != 12 || !startsWith(fileName, "letter") || !fileName.ends_with(".txt") ||
        !isDigit(fileName[6]) || !isDigit(fileName[7]))
        return std::nullopt;
    return (fileName[6] - '0') * 10 + (fileName[7] - '0');
}

int run(bool check, const fs::path& sourceDir, const fs::path& outDir)
{
    std::vector<std::pair<int, fs::path>> sources;
    std::error_code error;
    for (fs::directory_iterator it(sourceDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (const auto number = letterNumber(name)) {
            if (*number < 1 || *number > kLetterCount)
                throw SourceError(it->path().string(), 1, "letters are numbered 01 to " + std::to_string(kLetterCount));
            sources.emplace_back(*number, it->path());
        }
    }
    if (error)
        throw IoError("cannot list " + sourceDir.string() + ": " + error.message());
    if (sources.empty())
        throw IoError("no letter sources (letter01.txt ...) in " + sourceDir.string());
    std::sort(sources.begin(), sources.end());

    std::vector<Letter> letters;
    std::vector<std::string> texts;
    std::map<std::string, std::string> files; // file name in OUT_DIR -> content
    for (const auto& [number, path] : sources) {
        const auto text = readWhole(path);
        if (!text)
            throw IoError("cannot open " + path.string());
        letters.push_back(parseLetter(path.string(), number, *text));
        texts.push_back(renderText(letters.back()));
        const std::string base = "Template" + std::to_string(number);
        files[base + ".html"] = renderHtml(letters.back());
        files[base + ".txt"] = texts.back();
    }
    files["README.md"] = renderReadme(letters, texts);

    int differing = 0;
    for (const auto& [name, content] : files) {
        const fs::path target = outDir / name;
        const auto current = readWhole(target);
        if (current == content)
            continue;
        if (check) {
            std::cout << target.string() << (current ? " differs from its source" : " is missing") << "\n";
            ++differing;
        } else {
            writeWhole(target, content);
            std::cout << "wrote " << target.string() << "\n";
        }
    }
    // A template without a source would ship a letter that nobody can re-render.
    for (fs::directory_iterator it(outDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (startsWith(name, "Template") && (name.ends_with(".html") || name.ends_with(".txt")) &&
            !files.contains(name)) {
            std::cout << it->path().string() << " has no source in " << sourceDir.string() << "\n";
            if (check)
                ++differing;
        }
    }
    if (check && differing > 0) {
        std::cout << differing << " file(s) differ from the sources: run render-letters " << sourceDir.string() << " "
                  << outDir.string() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args.front() == "--check";
    if (check)
        args.erase(args.begin());
    if (args.size() != 2) {
        std::cerr << "usage: render-letters [--check] SRC_DIR OUT_DIR\n";
        return 2;
    }
    try {
        return run(check, args[0], args[1]);
    } catch (const SourceError& e) {
        std::cerr << e.what() << "\n";
    } catch (const IoError& e) {
        std::cerr << "render-letters: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "render-letters: " << e.what() << "\n";
    }
    return 2;
}
