/*
 * Reads and edits INI text held in memory; no state lasts between calls, and the editing ones
 * return a new text. SplitLines cuts the text and has Classify mark each line as a header, a key
 * or neither, then FindSection picks the header from which the callers walk to the next one. Set
 * and Remove write the raw lines out again, so comments and lines that mean nothing here survive
 * an edit. Names and delimiters are compared by whole code page 932 characters, because a trail
 * byte can have the value of an ASCII letter or bracket.
 */
#include "text/PrivateProfile.h"

#include "text/AsciiText.h"
#include "text/CodePage932.h"

#include <algorithm>
#include <vector>

namespace sorenta::PrivateProfile {

namespace {

// Compares two names, folding ASCII letters but never the trail byte of a two-byte character.
bool NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(a[i]))) {
            // A lead byte at the very end has no partner; comparing it alone keeps a[i + 1] in
            // range.
            if (i + 1 >= a.size())
                return a[i] == b[i];
            // Both bytes must match exactly: 0x83 0x41 and 0x83 0x61 are different characters,
            // although 0x41 and 0x61 alone are "A" and "a".
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// Finds a byte that is a character of its own (not the trail byte of a two-byte character).
std::size_t FindChar(std::string_view s, char wanted)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == wanted)
            return i;
        // Steps over the trail byte, which may look like a delimiter: in 0x83 0x5D the second byte
        // has the value of "]" but closes nothing.
        if (IsCp932LeadByte(static_cast<unsigned char>(s[i])))
            ++i;
    }
    return std::string_view::npos;
}

// Other covers blank lines, comments and lines without a key name; they stay in the list because
// Set and Remove must write them back.
enum class LineKind { Other, Section, Key };

// The views point into the text given to SplitLines, so a Line must not outlive that text.
struct Line {
    std::string_view raw;  // without its line ending
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value;  // key value, trimmed, quotes kept
};

Line Classify(std::string_view raw)
{
    Line line;
    line.raw = raw;
    const std::string_view body = TrimAsciiBlanks(raw);
    if (body.empty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        // Counted from after the "[", the position is also the length of the name: "[Main] x"
        // gives 4 and the name "Main". Without a "]" the rest of the line is the name.
        const std::size_t close = FindChar(body.substr(1), ']');
        line.kind = LineKind::Section;
        line.name = TrimAsciiBlanks(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close));
        return line;
    }
    // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
    const std::size_t equals = FindChar(body, '=');
    if (equals == std::string_view::npos)
        return line;
    line.name = TrimAsciiBlanks(body.substr(0, equals));
    if (line.name.empty())
        return line;
    line.kind = LineKind::Key;
    line.value = TrimAsciiBlanks(body.substr(equals + 1));
    return line;
}

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    // A line ends in CR LF, LF or a lone CR, as the platform's profile functions read it.
    while (!text.empty()) {
        // A plain byte search is enough here, since trail bytes start at 0x40, above both CR and
        // LF.
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(Classify(text.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        // A final line break leaves no text behind and so adds no empty line: "a" with one CR LF
        // gives one line, with two it gives two.
        text.remove_prefix(end + (crLf ? 2 : 1));
    }
    return lines;
}

// Takes off one pair only. The size test keeps a value that is a single quote character from
// counting as both ends of a pair.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A line break inside an argument would start a new line in the profile, which could read back as
// another key or header. Each byte is replaced by itself, so CR LF becomes two blanks.
std::string WithoutLineBreaks(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// Index of the first line of the first matching section's header, or npos.
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && NamesEqual(lines[i].name, section))
            return i;
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> Get(std::string_view text, std::string_view section, std::string_view key)
{
    const std::vector<Line> lines = SplitLines(text);
    const std::size_t header = FindSection(lines, section);
    if (header == std::string_view::npos)
        return std::nullopt;
    // Stops at the next header, so a key that stands only in a later section of the same name is
    // not found. A key with nothing after "=" gives an empty string, which is distinct from a
    // missing key.
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i)
        if (lines[i].kind == LineKind::Key && NamesEqual(lines[i].name, key))
            return std::string(Unquote(lines[i].value));
    return std::nullopt;
}

std::vector<std::string> Keys(std::string_view text, std::string_view section)
{
    const std::vector<Line> lines = SplitLines(text);
    std::vector<std::string> keys;
    const std::size_t header = FindSection(lines, section);
    if (header == std::string_view::npos)
        return keys;
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (lines[i].kind != LineKind::Key)
            continue;
        // Compared the way Get compares, so "Key" and "KEY" are listed once, in the spelling of
        // the line whose value Get returns.
        const bool seen = std::any_of(keys.begin(), keys.end(),
                                      [&](const std::string& key) { return NamesEqual(key, lines[i].name); });
        if (!seen)
            keys.emplace_back(lines[i].name);
    }
    return keys;
}

std::string Remove(std::string_view text, std::string_view section, std::string_view key)
{
    const std::vector<Line> lines = SplitLines(text);
    const std::size_t header = FindSection(lines, section);
    // Becomes the index one past the section's last line: the next header, or the number of lines.
    std::size_t sectionEnd = header;
    if (header != std::string_view::npos)
        for (sectionEnd = header + 1; sectionEnd < lines.size() && lines[sectionEnd].kind != LineKind::Section;)
            ++sectionEnd;
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool inSection = header != std::string_view::npos && i > header && i < sectionEnd;
        if (inSection && lines[i].kind == LineKind::Key && NamesEqual(lines[i].name, key))
            continue;
        result += lines[i].raw;
        result += "\r\n";
    }
    return result;
}

std::optional<std::string> Set(std::string_view text, std::string_view rawSection, std::string_view rawKey,
                               std::string_view rawValue)
{
    const std::string section = WithoutLineBreaks(rawSection);
    const std::string key = WithoutLineBreaks(rawKey);
    const std::string value = WithoutLineBreaks(rawValue);
    const std::string_view sectionName = TrimAsciiBlanks(section);
    const std::string_view keyName = TrimAsciiBlanks(key);
    // The empty test must come before keyName.front() below, which needs at least one character.
    for (std::string_view name : {sectionName, keyName})
        if (name.empty() || FindChar(name, ']') != std::string_view::npos || FindChar(name, '=') != std::string_view::npos)
            return std::nullopt;
    // A key line that opened with "[" would read back as a section header, one with ";" as a comment.
    if (keyName.front() == '[' || keyName.front() == ';')
        return std::nullopt;

    std::vector<Line> lines = SplitLines(text);
    std::vector<std::string> out;
    out.reserve(lines.size() + 2);
    // out[i] holds the text of lines[i] until a line is added, so the indices found in lines also
    // serve for out.
    for (const Line& line : lines)
        out.emplace_back(line.raw);

    const std::string keyLine = std::string(keyName) + "=" + value;
    const std::size_t header = FindSection(lines, sectionName);
    if (header == std::string_view::npos) {
        out.push_back("[" + std::string(sectionName) + "]");
        out.push_back(keyLine);
    } else {
        // The section's last line that is not blank, or its header if there is none. With "[A]",
        // "x=1", a blank line and "[B]" it ends at 1, so a new key goes in at 2, ahead of the
        // blank line.
        std::size_t lastContent = header;
        bool replaced = false;
        for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
            if (lines[i].kind == LineKind::Key && NamesEqual(lines[i].name, keyName)) {
                // Keeps the name as the file spells it. Later duplicates stay as they are, because
                // Get reads the first one.
                out[i] = std::string(lines[i].name) + "=" + value;
                replaced = true;
                break;
            }
            if (!TrimAsciiBlanks(lines[i].raw).empty())
                lastContent = i;
        }
        if (!replaced)
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), keyLine);
    }

    std::string result;
    for (const std::string& line : out) {
        result += line;
        result += "\r\n";
    }
    return result;
}

}  // namespace sorenta::PrivateProfile
