/*
 * Stores the flags and texts in two arrays indexed from the Field value and splits list answers
 * into items on request. setText fixes the line breaks before storing, and items and itemCount
 * depend on that: they look for CR LF only, so a lone CR or LF in a list would not end an item.
 */
#include "ProjectRecord.h"

#include "model/Ascii.h"

#include <algorithm>
#include <cassert>

namespace quillomat {

namespace {

// Counts from CheckBox1, so the three flag fields must follow one another in Field for the index
// to stay inside m_flags.
std::size_t flagIndex(Field field)
{
    assert(fieldInfo(field).kind == FieldKind::Flag);
    return static_cast<std::size_t>(field) - static_cast<std::size_t>(Field::CheckBox1);
}

std::size_t textIndex(Field field)
{
    assert(fieldInfo(field).kind != FieldKind::Flag);
    return static_cast<std::size_t>(field);
}

// Calls `emit` for every line break in `text` (CR LF, lone CR, lone LF) with its position and length.
template <typename Emit>
void forEachLineBreak(std::string_view text, Emit emit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
            emit(i, pair ? 2 : 1);
            if (pair)
                ++i;
        } else if (text[i] == '\n') {
            emit(i, 1);
        }
    }
}

// Copies the stretches between the breaks, `from` being the first byte not yet copied: "a", CR,
// "b", CR LF with a blank gives "a b ".
std::string replaceLineBreaks(std::string_view text, std::string_view with)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    forEachLineBreak(text, [&](std::size_t at, std::size_t length) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + length;
    });
    out.append(text.substr(from));
    return out;
}

} // namespace

std::string normaliseLineBreaks(std::string_view text) { return replaceLineBreaks(text, "\r\n"); }

std::string joinToOneLine(std::string_view text) { return replaceLineBreaks(text, " "); }

ProjectRecord::ProjectRecord() { reset(); }

void ProjectRecord::reset()
{
    m_flags = {true, false, false};
    for (std::string& text : m_texts)
        text.clear();
}

bool ProjectRecord::flag(Field field) const { return m_flags[flagIndex(field)]; }

void ProjectRecord::setFlag(Field field, bool on)
{
    const std::size_t index = flagIndex(field);
    if (on)
        m_flags = {false, false, false};
    m_flags[index] = on;
}

const std::string& ProjectRecord::text(Field field) const { return m_texts[textIndex(field)]; }

void ProjectRecord::setText(Field field, std::string_view value)
{
    std::string& text = m_texts[textIndex(field)];
    // Most answers hold no line break and are kept as they are, in the text's own buffer.
    if (findLineBreak(value) == std::string_view::npos)
        text.assign(value);
    else if (fieldInfo(field).kind == FieldKind::List)
        text = normaliseLineBreaks(value);
    else
        text = joinToOneLine(value);
}

std::vector<std::string_view> ProjectRecord::items(Field field) const
{
    assert(fieldInfo(field).kind == FieldKind::List);
    const std::string_view text = m_texts[textIndex(field)];
    std::vector<std::string_view> result;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string_view::npos)
            end = text.size();
        result.push_back(text.substr(from, std::min(end - from, kMaxItemLength)));
        // Passes the end by two when the last line has no CR LF, which ends the loop; an empty
        // line in the middle still gives an empty item.
        from = end + 2;
    }
    // `from` lands exactly on the end after a final CR LF: that empty last line is no item.
    return result;
}

std::vector<std::string_view> ProjectRecord::items(Field field, const CodePage& codePage) const
{
    std::vector<std::string_view> result = items(field);
    const std::string_view text = m_texts[textIndex(field)];
    for (std::string_view& item : result) {
        // A shorter item was not cut; one of exactly the limit may be cut or whole, so its line is
        // measured next.
        if (item.size() < kMaxItemLength)
            continue;
        // The whole line, from which the item was cut: the last character that fits ends it.
        const std::size_t at = static_cast<std::size_t>(item.data() - text.data());
        // Without a later CR LF the count is npos - at, which substr limits to the rest of the
        // text.
        const std::string_view line = text.substr(at, text.find("\r\n", at) - at);
        if (line.size() <= kMaxItemLength)
            continue;
        // Goes character by character from the line's start, since charLength needs a first byte.
        // With 4095 single bytes and then a two-byte character, `next` would be 4097, so the item
        // ends at 4095. The minimum step of 1 keeps the loop advancing.
        std::size_t end = 0;
        while (end < kMaxItemLength) {
            const std::size_t next = end + std::max<std::size_t>(1, codePage.charLength(static_cast<unsigned char>(line[end])));
            if (next > kMaxItemLength)
                break;
            end = next;
        }
        item = item.substr(0, end);
    }
    return result;
}

// Walks the lines as items does, without building views; a change to what counts as an item has to
// be made in both.
std::size_t ProjectRecord::itemCount(Field field) const
{
    assert(fieldInfo(field).kind == FieldKind::List);
    const std::string_view text = m_texts[textIndex(field)];
    std::size_t count = 0;
    for (std::size_t from = 0; from < text.size(); ++count) {
        const std::size_t end = text.find("\r\n", from);
        from = end == std::string_view::npos ? text.size() : end + 2;
    }
    return count;
}

} // namespace quillomat
