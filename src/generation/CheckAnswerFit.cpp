#include "generation/CheckAnswerFit.h"

#include "generation/AnswerFit.h"
#include "generation/PlaceholderScan.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillomat::detail {

// A one-line answer typed as a sentence of its own where most places put it inside one.
void addLineFit(const ProjectRecord& record, Field field, const ContextCount& context,
                const std::vector<LetterUse>& letters, std::vector<Finding>& findings)
{
    const std::string& answer = record.text(field);
    // After a colon a fragment wants its small letter, and a sentence may keep its capital.
    const bool sentence = isSentence(answer);
    const std::size_t against = context.middle + (sentence ? 0 : context.colon);
    if (!isNameAnswer(field) && against > context.places() - against) {
        if (std::optional<std::string> fixed = loweredFirstLetter(answer)) {
            Finding finding{FindingKind::AnswerFit, field};
            finding.fit = AnswerFitProblem::CapitalStart;
            finding.letters = letters;
            finding.answer = answer;
            finding.places = context.places();
            finding.placesAgainst = against;
            finding.fixedAnswer = std::move(*fixed);
            findings.push_back(std::move(finding));
        }
    }
    if (context.goesOn > context.ends) {
        if (std::optional<std::string> fixed = withoutFinalStop(answer)) {
            Finding finding{FindingKind::AnswerFit, field};
            finding.fit = AnswerFitProblem::FinalStop;
            finding.letters = letters;
            finding.answer = answer;
            finding.places = context.places();
            finding.placesAgainst = context.goesOn;
            finding.fixedAnswer = std::move(*fixed);
            findings.push_back(std::move(finding));
        }
    }
}

namespace {

// The bonuses the letters show: bonus 1 and bonus 2 when answered, and every other bonus listed.
std::size_t bonusesGiven(const ProjectRecord& record)
{
    std::size_t given = 0;
    for (const Field one : {Field::bonus_1, Field::bonus_2}) {
        if (!isUnanswered(record.text(one)))
            ++given;
    }
    const std::vector<std::string_view> items = record.items(Field::Bonuses);
    for (std::size_t n = firstItemShown(Field::Bonuses); n <= items.size(); ++n) {
        if (!isUnanswered(items[n - 1]))
            ++given;
    }
    return given;
}

} // namespace

void addBonusCount(const ProjectRecord& record, const std::vector<LetterUse>& letters, std::vector<Finding>& findings)
{
    const std::string& answer = record.text(Field::number_of_bonuses);
    const std::optional<StatedNumber> stated = statedNumber(answer);
    const std::size_t given = bonusesGiven(record);
    if (!stated || stated->value == given || given == 0)
        return;
    Finding finding{FindingKind::AnswerFit, Field::number_of_bonuses};
    finding.fit = AnswerFitProblem::BonusCount;
    finding.letters = letters;
    finding.answer = answer;
    finding.itemCount = given;
    finding.fixedAnswer = withNumber(answer, *stated, given);
    findings.push_back(std::move(finding));
}

namespace {

// How an item ends: in a full stop, in nothing, or in what neither side of a mix is about
// ("!", "?", an ellipsis, an initial or an abbreviation such as "Ali R." or "etc.").
enum class ItemEnd
{
    Stop,
    Bare,
    Other,
};

ItemEnd itemEnd(std::string_view item)
{
    const std::size_t last = item.find_last_not_of(" \t");
    if (last == std::string_view::npos)
        return ItemEnd::Other;
    const char c = item[last];
    if (c == '.') {
        const std::optional<std::string> without = withoutFinalStop(item);
        // An initial: a one-letter word before the stop.
        const bool initial = last >= 1 && (last == 1 || item[last - 2] == ' ' || item[last - 2] == '.');
        return without && !initial ? ItemEnd::Stop : ItemEnd::Other;
    }
    if (c == '!' || c == '?' || c == ')' || c == '"' || c == '\'' || c == ':' || c == ';' || c == ',')
        return ItemEnd::Other;
    return ItemEnd::Bare;
}

// The list answer with `rewrite` applied to each item the letters show, line by line, so that
// blank lines and the items before the first one shown stay as they are.
std::string withShownItems(std::string_view text, Field field, const std::function<void(std::string&)>& rewrite)
{
    std::string out;
    std::size_t start = 0;
    for (std::size_t number = 1;; ++number) {
        const std::size_t end = text.find("\r\n", start);
        std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (number >= firstItemShown(field) && !isUnanswered(line))
            rewrite(line);
        out += line;
        if (end == std::string_view::npos)
            return out;
        out += "\r\n";
        start = end + 2;
    }
}

} // namespace

// Items that end in a full stop beside items that do not, or start with a capital beside
// items that start small. The fix takes the way most items are written (on a tie: no full
// stop, a capital), and leaves alone what a rule cannot tell: an item that starts with "I",
// an acronym or a title, an ellipsis, an abbreviation.
void addItemsFit(const ProjectRecord& record, Field field, std::vector<Finding>& findings)
{
    const std::vector<std::string_view> items = record.items(field);
    Finding finding{FindingKind::AnswerFit, field};
    finding.fit = AnswerFitProblem::MixedItems;
    // Names (the authors of the testimonials) keep their capitals.
    const bool namesOnly = field == Field::TestimonialAuthors;
    for (std::size_t n = firstItemShown(field); n <= items.size(); ++n) {
        const std::string_view item = items[n - 1];
        if (isUnanswered(item))
            continue;
        if (const ItemEnd end = itemEnd(item); end != ItemEnd::Other)
            ++(end == ItemEnd::Stop ? finding.withStop : finding.withoutStop);
        const std::size_t first = item.find_first_not_of(" \t");
        const char c = item[first];
        if (!namesOnly && c >= 'a' && c <= 'z')
            ++finding.lowercase;
        else if (!namesOnly && c >= 'A' && c <= 'Z')
            ++finding.capitalised;
    }
    const bool mixedStops = finding.withStop > 0 && finding.withoutStop > 0;
    const bool mixedCapitals = finding.capitalised > 0 && finding.lowercase > 0;
    if (!mixedStops && !mixedCapitals)
        return;
    const bool keepStops = finding.withStop > finding.withoutStop;
    const bool keepCapitals = finding.capitalised >= finding.lowercase;

    const std::string& text = record.text(field);
    const std::string fixed = withShownItems(text, field, [&](std::string& line) {
        const ItemEnd end = itemEnd(line);
        if (mixedStops && !keepStops && end == ItemEnd::Stop)
            line = *withoutFinalStop(line);
        else if (mixedStops && keepStops && end == ItemEnd::Bare)
            line = line.substr(0, line.find_last_not_of(" \t") + 1) + ".";
        if (mixedCapitals) {
            const std::size_t first = line.find_first_not_of(" \t");
            if (keepCapitals && line[first] >= 'a' && line[first] <= 'z')
                line[first] = static_cast<char>(line[first] - 'a' + 'A');
            else if (!keepCapitals)
                if (std::optional<std::string> lowered = loweredFirstLetter(line))
                    line = line.substr(0, first) + *lowered;
        }
    });
    if (fixed == text)
        return;
    finding.itemCount = finding.withStop + finding.withoutStop;
    finding.fixedAnswer = fixed;
    findings.push_back(std::move(finding));
}

// Items that all end in a full stop, where most item lines go on after the item: "Priority
// support.: answers within the hour". A mix of items is MixedItems' to tell.
void addItemStops(const ProjectRecord& record, Field field, const ContextCount& context, std::vector<Finding>& findings)
{
    if (context.goesOn <= context.ends)
        return;
    const std::vector<std::string_view> items = record.items(field);
    std::size_t withStop = 0;
    for (std::size_t n = firstItemShown(field); n <= items.size(); ++n) {
        if (isUnanswered(items[n - 1]))
            continue;
        if (itemEnd(items[n - 1]) != ItemEnd::Stop)
            return;
        ++withStop;
    }
    if (withStop == 0)
        return;
    std::string fixed = withShownItems(record.text(field), field, [](std::string& line) {
        if (itemEnd(line) == ItemEnd::Stop)
            line = *withoutFinalStop(line);
    });
    Finding finding{FindingKind::AnswerFit, field};
    finding.fit = AnswerFitProblem::ItemStops;
    finding.withStop = withStop;
    finding.places = context.places();
    finding.placesAgainst = context.goesOn;
    finding.fixedAnswer = std::move(fixed);
    findings.push_back(std::move(finding));
}

} // namespace quillomat::detail
