#pragma once

#include "model/SearchText.h"
#include "text/AsciiText.h"
#include "text/CodePage932.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorenta {

// The first byte equal to `wanted` in [p, end), or end. Inline for the short distances between the
// "<" of a page, where a library call costs more than the search.
inline const char* FindByte(const char* p, const char* end, char wanted)
{
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi8(wanted);
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 16;
    }
    for (; p < end; ++p)
        if (*p == wanted)
            return p;
    return end;
#else
    const void* found = p < end ? std::memchr(p, wanted, static_cast<std::size_t>(end - p)) : nullptr;
    return found != nullptr ? static_cast<const char*>(found) : end;
#endif
}

// Walks the text of a stored page (code page 932 bytes) in one pass and tells a sink what it meets:
//   sink.Character(c)          a character of the text, character references decoded (not folded);
//   sink.Blank()               a tag that separates words (a line break, a paragraph, a block);
//   sink.CellEnd(end, next)    the cell whose text ends at byte `end` is over; the next starts at `next`;
//   sink.Anchor(hour, name)    an anchor named "L" and an hour number.
// Tags, attribute values and comments are not text, nor what title, style and script hold.
// Cells are the table cells; text between cells (outside any table) counts as a cell of its own.
// A sink may end the walk early: the walk stops as soon as its Done() is true.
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
        while (p < end_ && !sink_.Done()) {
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

    // The cells and anchors alone: the text between tags is passed over unread, and so is the inside of
    // every tag but those of named anchors, comments and hidden elements; a cell's bytes then begin
    // inside its tag (see SkipTagRest). Neither "<" nor "&" can be
    // the second byte of a code page 932 character, so a run of text ends at the next "<". (A "<" that
    // a quoted attribute value holds is taken here for the start of a tag.)
    void RunStructure()
    {
        structureOnly_ = true;
        const char* p = begin_;
        while (p < end_ && !sink_.Done()) {
            if (*p == '<') {
                p = Markup(p);
                continue;
            }
            p = FindByte(p, end_, '<');
        }
        if (!sink_.Done())
            sink_.CellEnd(Offset(end_), Offset(end_));
    }

private:
    enum class TagKind { Other, Cell, Blank, Hidden, Anchor };

    static bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
    static bool IsAsciiLetter(unsigned char byte) { return sorenta::IsAsciiLetter(static_cast<char>(byte)); }
    static bool IsSpace(unsigned char byte) { return IsHtmlSpace(static_cast<char>(byte)); }
    static char Lower(char byte) { return AsciiLower(byte); }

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

public:
    // The byte after the tag's closing ">" (or the end); a quoted attribute value may hold ">".
    static const char* TagEnd(const char* p, const char* end_)
    {
        // 0 ordinary byte, 1 blank, 2 "=", 3 quote, 4 ">".
        static constexpr auto kClasses = [] {
            std::array<unsigned char, 256> classes{};
            for (const unsigned char blank : {' ', '\t', '\n', '\r', '\f'})
                classes[blank] = 1;
            classes['='] = 2;
            classes['"'] = 3;
            classes['\''] = 3;
            classes['>'] = 4;
            return classes;
        }();
        bool afterEquals = false;
        while (p < end_) {
            const unsigned char type = kClasses[static_cast<unsigned char>(*p)];
            if (type <= 2) {
                afterEquals = type == 2 || (afterEquals && type == 1);
                ++p;
                continue;
            }
            if (type == 4)
                return p + 1;
            if (!afterEquals) {
                ++p;
                continue;
            }
            const void* close = std::memchr(p + 1, *p, static_cast<std::size_t>(end_ - p - 1));
            if (close == nullptr)
                return end_;
            p = static_cast<const char*>(close) + 1;
            afterEquals = false;
        }
        return end_;
    }

private:
    const char* TagEnd(const char* p) const { return TagEnd(p, end_); }

    // An end tag carries no attribute values: it ends at the first ">".
    const char* ClosingTagEnd(const char* p) const
    {
        const void* close = p < end_ ? std::memchr(p, '>', static_cast<std::size_t>(end_ - p)) : nullptr;
        return close != nullptr ? static_cast<const char*>(close) + 1 : end_;
    }

    // Whether an anchor tag may carry a name: most are links, and the walk over the structure passes
    // over them without reading their attributes.
    bool MayNameAnchor(const char* p) const
    {
        const void* lt = std::memchr(p, '<', static_cast<std::size_t>(end_ - p));
        const char* stop = lt != nullptr ? static_cast<const char*>(lt) : end_;
        for (; p + 4 <= stop; ++p)
            if (Lower(p[0]) == 'n' && Lower(p[1]) == 'a' && Lower(p[2]) == 'm' && Lower(p[3]) == 'e')
                return true;
        return false;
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
        if (structureOnly_) {
            // Only tables, forms, captions, anchors and the hidden elements shape the structure.
            const char first = Lower(*name);
            if (first != 't' && first != 'a' && first != 'f' && first != 'c' && first != 's' && first != 'n')
                return name + 1;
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
        // The walk over the structure alone needs the end of the tags that shape cells and hours; it
        // goes on from the name of any other tag to the next "<".
        if (structureOnly_) {
            switch (kind) {
            case TagKind::Other:
            case TagKind::Blank:
                return q;
            case TagKind::Cell:
                // The next cell's bytes begin inside this tag; whoever reads them skips its rest.
                sink_.CellEnd(Offset(p), Offset(q));
                return q;
            case TagKind::Anchor:
                if (!MayNameAnchor(q))
                    return q;
                break;
            case TagKind::Hidden:
                break;
            }
        }
        const char* after = closing ? ClosingTagEnd(q) : TagEnd(q);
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
    bool structureOnly_ = false;
    Sink& sink_;
    const Cp932Table& table_;
};

template <typename Sink>
void ScanPageText(std::string_view page, Sink& sink)
{
    PageTextScanner<Sink>(page, sink).Run();
}

// The offset after the end of a tag whose rest begins at `offset`.
inline std::size_t SkipTagRest(std::string_view page, std::size_t offset)
{
    struct NoSink {
        void Character(char32_t) {}
        void Blank() {}
        void CellEnd(std::size_t, std::size_t) {}
        void Anchor(int, std::string_view) {}
        static bool Done() { return true; }
    };
    const char* begin = page.data();
    return static_cast<std::size_t>(PageTextScanner<NoSink>::TagEnd(begin + offset, begin + page.size()) - begin);
}

// Only the cells and anchors of a page: the sink's Character and Blank are never called.
template <typename Sink>
void ScanPageStructure(std::string_view page, Sink& sink)
{
    PageTextScanner<Sink>(page, sink).RunStructure();
}

}  // namespace sorenta
