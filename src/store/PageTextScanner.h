#pragma once

#include "model/SearchText.h"
#include "platform/CodePage932.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace sorenta {

// Walks the text of a stored page (code page 932 bytes) in one pass and tells a sink what it meets:
//   sink.Character(c)          a character of the text, character references decoded (not folded);
//   sink.Blank()               a tag that separates words (a line break, a paragraph, a block);
//   sink.CellEnd(end, next)    the cell whose text ends at byte `end` is over; the next starts at `next`;
//   sink.Anchor(hour, name)    an anchor named "L" and an hour number.
// Tags, attribute values and comments are not text, nor what title, style and script hold.
// Cells are the table cells; text between cells (outside any table) counts as a cell of its own.
template <typename Sink>
class PageTextScanner {
public:
    PageTextScanner(std::string_view page, Sink& sink)
        : begin_(page.data()), end_(page.data() + page.size()), sink_(sink), table_(Cp932Table::Instance())
    {
    }

    void Run()
    {
        const char* p = begin_;
        while (p < end_) {
            const auto byte = static_cast<unsigned char>(*p);
            if (byte == '<') {
                p = Markup(p);
            } else if (byte == '&') {
                p = Reference(p);
            } else if (byte < 0x80) {
                sink_.Character(byte);
                ++p;
            } else if (IsCp932LeadByte(byte) && p + 1 < end_ && IsTrailByte(static_cast<unsigned char>(p[1]))) {
                sink_.Character(table_.Double(byte, static_cast<unsigned char>(p[1])));
                p += 2;
            } else {
                sink_.Character(table_.Single(byte));
                ++p;
            }
        }
        sink_.CellEnd(Offset(end_), Offset(end_));
    }

    // The cells and anchors alone: the text between tags is passed over unread. Neither "<" nor "&"
    // can be the second byte of a code page 932 character, so a run of text ends at the next "<".
    void RunStructure()
    {
        const char* p = begin_;
        while (p < end_) {
            if (*p == '<') {
                p = Markup(p);
                continue;
            }
            const void* lt = std::memchr(p, '<', static_cast<std::size_t>(end_ - p));
            p = lt != nullptr ? static_cast<const char*>(lt) : end_;
        }
        sink_.CellEnd(Offset(end_), Offset(end_));
    }

private:
    enum class TagKind { Other, Cell, Blank, Hidden, Anchor };

    static bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
    static bool IsAsciiLetter(unsigned char byte) { return ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'); }
    static bool IsSpace(unsigned char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f'; }
    static char Lower(char byte) { return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + ('a' - 'A')) : byte; }

    std::size_t Offset(const char* p) const { return static_cast<std::size_t>(p - begin_); }

    static bool Is(std::string_view name, const char (&word)[3]) { return name[0] == word[0] && name[1] == word[1]; }

    static TagKind KindOf(std::string_view name, bool closing)
    {
        // By length first, comparing bytes: most tags are td, tr, a, b, br, div, span, img, font.
        switch (name.size()) {
        case 1:
            return name[0] == 'p' ? TagKind::Blank : name[0] == 'a' && !closing ? TagKind::Anchor : TagKind::Other;
        case 2:
            if (name[0] == 't')
                return name[1] == 'd' || name[1] == 'h' || name[1] == 'r' ? TagKind::Cell : TagKind::Other;
            if (Is(name, "br") || Is(name, "li") || Is(name, "hr") || Is(name, "ul") || Is(name, "ol") || Is(name, "dl")
                || Is(name, "dt") || Is(name, "dd") || (name[0] == 'h' && name[1] >= '1' && name[1] <= '6'))
                return TagKind::Blank;
            return TagKind::Other;
        case 3:
            return name == "div" || name == "pre" ? TagKind::Blank : TagKind::Other;
        case 4:
            return name == "span" || name == "font" ? TagKind::Other : name == "form" ? TagKind::Cell : TagKind::Other;
        default:
            break;
        }
        if (name == "table" || name == "tbody" || name == "thead" || name == "tfoot" || name == "caption")
            return TagKind::Cell;
        if (name == "center" || name == "blockquote")
            return TagKind::Blank;
        if (!closing && (name == "title" || name == "style" || name == "script" || name == "noscript" || name == "textarea"))
            return TagKind::Hidden;
        return TagKind::Other;
    }

    const char* Find(const char* from, std::string_view what) const
    {
        if (from >= end_)
            return end_;
        const void* found = memmem(from, static_cast<std::size_t>(end_ - from), what.data(), what.size());
        return found != nullptr ? static_cast<const char*>(found) : end_;
    }

    // The byte after the tag's closing ">" (or the end); a quoted attribute value may hold ">".
    const char* TagEnd(const char* p) const
    {
        bool afterEquals = false;
        while (p < end_) {
            const char c = *p;
            if (c == '>')
                return p + 1;
            if ((c == '"' || c == '\'') && afterEquals) {
                const void* close = std::memchr(p + 1, c, static_cast<std::size_t>(end_ - p - 1));
                if (close == nullptr)
                    return end_;
                p = static_cast<const char*>(close) + 1;
                afterEquals = false;
                continue;
            }
            if (c == '=')
                afterEquals = true;
            else if (!IsSpace(static_cast<unsigned char>(c)))
                afterEquals = false;
            ++p;
        }
        return end_;
    }

    // The attributes of an anchor tag, from after its name to its end: reports a name of the form L<hour>.
    void AnchorAttributes(const char* p, const char* end)
    {
        while (p < end) {
            if (IsSpace(static_cast<unsigned char>(*p)) || *p == '/' || *p == '>') {
                ++p;
                continue;
            }
            const char* name = p;
            while (p < end && *p != '=' && *p != '>' && !IsSpace(static_cast<unsigned char>(*p)))
                ++p;
            const std::size_t nameLength = static_cast<std::size_t>(p - name);
            while (p < end && IsSpace(static_cast<unsigned char>(*p)))
                ++p;
            if (p >= end || *p != '=')
                continue;
            ++p;
            while (p < end && IsSpace(static_cast<unsigned char>(*p)))
                ++p;
            const char* value = p;
            const char* valueEnd;
            if (p < end && (*p == '"' || *p == '\'')) {
                value = p + 1;
                const void* close = std::memchr(value, *p, static_cast<std::size_t>(end - value));
                valueEnd = close != nullptr ? static_cast<const char*>(close) : end;
                p = valueEnd + 1;
            } else {
                while (p < end && *p != '>' && !IsSpace(static_cast<unsigned char>(*p)))
                    ++p;
                valueEnd = p;
            }
            if (nameLength == 4 && Lower(name[0]) == 'n' && Lower(name[1]) == 'a' && Lower(name[2]) == 'm'
                && Lower(name[3]) == 'e')
                ReportAnchor(std::string_view(value, static_cast<std::size_t>(valueEnd - value)));
        }
    }

    void ReportAnchor(std::string_view name)
    {
        if (name.size() < 2 || name.size() > 3 || name[0] != 'L')
            return;
        int hour = 0;
        for (const char digit : name.substr(1)) {
            if (digit < '0' || digit > '9')
                return;
            hour = hour * 10 + (digit - '0');
        }
        sink_.Anchor(hour, name);
    }

    const char* Markup(const char* p)
    {
        const char* next = p + 1;
        if (next >= end_) {
            sink_.Character(U'<');
            return next;
        }
        if (end_ - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            const char* close = Find(p + 4, "-->");
            return close == end_ ? end_ : close + 3;
        }
        if (*next == '!' || *next == '?') {
            const void* close = std::memchr(next, '>', static_cast<std::size_t>(end_ - next));
            return close != nullptr ? static_cast<const char*>(close) + 1 : end_;
        }
        const bool closing = *next == '/';
        const char* name = closing ? next + 1 : next;
        if (name >= end_ || !IsAsciiLetter(static_cast<unsigned char>(*name))) {
            sink_.Character(U'<');
            return next;
        }
        char lowered[12];
        std::size_t length = 0;
        const char* q = name;
        while (q < end_ && (IsAsciiLetter(static_cast<unsigned char>(*q)) || (*q >= '0' && *q <= '9'))) {
            if (length < sizeof lowered)
                lowered[length] = Lower(*q);
            ++length;
            ++q;
        }
        const TagKind kind = length <= sizeof lowered ? KindOf(std::string_view(lowered, length), closing) : TagKind::Other;
        const char* after = TagEnd(q);
        if (kind == TagKind::Anchor)
            AnchorAttributes(q, after);
        switch (kind) {
        case TagKind::Cell:
            sink_.CellEnd(Offset(p), Offset(after));
            break;
        case TagKind::Blank:
            sink_.Blank();
            break;
        case TagKind::Hidden: {
            // Up to the matching end tag, in any letter case.
            std::string closeTag = "</";
            closeTag.append(lowered, length);
            for (const char* search = after; search < end_;) {
                const void* lt = std::memchr(search, '<', static_cast<std::size_t>(end_ - search));
                if (lt == nullptr)
                    return end_;
                const char* at = static_cast<const char*>(lt);
                bool same = static_cast<std::size_t>(end_ - at) >= closeTag.size();
                for (std::size_t k = 0; same && k < closeTag.size(); ++k)
                    same = Lower(at[k]) == closeTag[k];
                if (same)
                    return TagEnd(at + closeTag.size());
                search = at + 1;
            }
            return end_;
        }
        case TagKind::Anchor:
        case TagKind::Other:
            break;
        }
        return after;
    }

    // A character reference: &name; (the common names), &#decimal; or &#xhex;. Anything else is a
    // plain "&".
    const char* Reference(const char* p)
    {
        const char* q = p + 1;
        if (q < end_ && *q == '#') {
            ++q;
            const bool hex = q < end_ && (*q == 'x' || *q == 'X');
            if (hex)
                ++q;
            const char* digits = q;
            char32_t value = 0;
            while (q < end_ && q - digits < 8) {
                const char c = Lower(*q);
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                if (digit < 0)
                    break;
                value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
                ++q;
            }
            if (q == digits) {
                sink_.Character(U'&');
                return p + 1;
            }
            if (q < end_ && *q == ';')
                ++q;
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                value = 0xFFFD;
            sink_.Character(value);
            return q;
        }
        struct Named {
            std::string_view name;
            char32_t value;
        };
        static constexpr Named kNames[] = {
            {"amp", U'&'},      {"lt", U'<'},       {"gt", U'>'},       {"quot", U'"'},     {"apos", U'\''},
            {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},      {"yen", 0xA5},      {"times", 0xD7},
            {"divide", 0xF7},   {"middot", 0xB7},   {"laquo", 0xAB},    {"raquo", 0xBB},    {"hellip", 0x2026},
            {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
            {"rdquo", 0x201D},  {"trade", 0x2122},  {"deg", 0xB0},      {"plusmn", 0xB1},   {"sect", 0xA7},
        };
        const char* name = q;
        while (q < end_ && q - name < 8 && IsAsciiLetter(static_cast<unsigned char>(*q)))
            ++q;
        const std::string_view word(name, static_cast<std::size_t>(q - name));
        const bool semicolon = q < end_ && *q == ';';
        for (const Named& named : kNames) {
            if (word != named.name)
                continue;
            // Browsers also read the oldest names without the semicolon.
            const bool legacy = named.value == U'&' || named.value == U'<' || named.value == U'>' || named.value == U'"'
                || named.value == 0xA0 || named.value == 0xA9 || named.value == 0xAE;
            if (!semicolon && !legacy)
                break;
            sink_.Character(named.value);
            return semicolon ? q + 1 : q;
        }
        sink_.Character(U'&');
        return p + 1;
    }

    const char* begin_;
    const char* end_;
    Sink& sink_;
    const Cp932Table& table_;
};

template <typename Sink>
void ScanPageText(std::string_view page, Sink& sink)
{
    PageTextScanner<Sink>(page, sink).Run();
}

// Only the cells and anchors of a page: the sink's Character and Blank are never called.
template <typename Sink>
void ScanPageStructure(std::string_view page, Sink& sink)
{
    PageTextScanner<Sink>(page, sink).RunStructure();
}

}  // namespace sorenta
