#include "pages/PageReader.h"

#include "pages/NamedReferences.h"
#include "text/CodePage932.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace sorenta {

namespace {

enum : unsigned char { kPlain = 1, kBlank = 2, kLetter = 4, kDigit = 8, kHex = 16 };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned c = 1; c < 0x80; ++c)
        if (c != '<' && c != '&')
            classes[c] = kPlain;
    for (const unsigned char blank : {' ', '\t', '\n', '\r', '\f'})
        classes[blank] |= kBlank;
    for (unsigned c = 'a'; c <= 'z'; ++c) {
        classes[c] |= kLetter;
        classes[c - 'a' + 'A'] |= kLetter;
    }
    for (unsigned c = '0'; c <= '9'; ++c)
        classes[c] |= kDigit | kHex;
    for (unsigned c = 'a'; c <= 'f'; ++c) {
        classes[c] |= kHex;
        classes[c - 'a' + 'A'] |= kHex;
    }
    return classes;
}();

bool Is(char c, unsigned char kind) { return (kClasses[static_cast<unsigned char>(c)] & kind) != 0; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Where a tag name or an attribute name ends.
bool EndsName(char c) { return Is(c, kBlank) || c == '/' || c == '>'; }

// What a numeric reference stands for: zero, surrogates and numbers past Unicode are the
// replacement character; 0x80..0x9F are read as windows-1252, as browsers do.
char32_t NumericReference(char32_t value)
{
    static constexpr char32_t kWindows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F)
        return kWindows1252[value - 0x80];
    return value;
}

// The elements whose contents are no text of the page.
std::string_view RawTextElement(std::string_view name)
{
    for (const std::string_view raw : {std::string_view("script"), std::string_view("style"), std::string_view("title")})
        if (name == raw)
            return raw;
    return {};
}

}  // namespace

const NamedReference* LongestNamedReference(std::string_view text)
{
    const std::span<const NamedReference> table = NamedReferences();
    for (std::size_t length = std::min(text.size(), kLongestReferenceName); length > 0; --length) {
        const std::string_view name = text.substr(0, length);
        const auto found = std::lower_bound(table.begin(), table.end(), name,
                                            [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
        if (found != table.end() && found->name == name)
            return &*found;
    }
    return nullptr;
}

PageReader::PageReader(std::string_view cp932Page)
    : begin_(cp932Page.data()), end_(cp932Page.data() + cp932Page.size()), p_(begin_)
{
}

bool PageReader::Next(PageToken& token)
{
    for (;;) {
        if (!rawTextName_.empty())
            SkipRawText();
        if (p_ >= end_)
            return false;
        if (*p_ == '<') {
            const Markup markup = ReadMarkup(token);
            if (markup == Markup::Token)
                return true;
            if (markup == Markup::Skipped)
                continue;
        }
        ReadText(token);
        return true;
    }
}

const PageAttribute* PageReader::Find(const PageToken& tag, std::string_view name) const
{
    for (const PageAttribute& attribute : tag.attributes)
        if (attribute.name == name)
            return &attribute;
    return nullptr;
}

// At a "<": a tag, something to skip (a comment, a declaration), or a "<" of the text.
PageReader::Markup PageReader::ReadMarkup(PageToken& token)
{
    const char* lt = p_;
    if (end_ - lt < 2)
        return Markup::Text;
    const char next = lt[1];
    if (Is(next, kLetter))
        return ReadTag(token, lt, false, !wanted_.empty());
    if (next == '!') {
        if (end_ - lt >= 4 && lt[2] == '-' && lt[3] == '-')
            p_ = CommentEnd(lt + 4);
        else
            p_ = AfterNext('>', lt + 2);
        return Markup::Skipped;
    }
    if (next == '?') {
        p_ = AfterNext('>', lt + 2);
        return Markup::Skipped;
    }
    if (next == '/' && end_ - lt >= 3) {
        if (Is(lt[2], kLetter))
            return ReadTag(token, lt, true, false);
        // "</>" is nothing; "</" and anything else is read as a comment up to ">".
        p_ = lt[2] == '>' ? lt + 3 : AfterNext('>', lt + 2);
        return Markup::Skipped;
    }
    return Markup::Text;
}

bool PageReader::Wanted(const char* name, const char* end) const
{
    const auto length = static_cast<std::size_t>(end - name);
    for (const std::string_view wanted : wanted_) {
        bool same = wanted.size() == length;
        for (std::size_t k = 0; same && k < length; ++k)
            same = Lower(name[k]) == wanted[k];
        if (same)
            return true;
    }
    return false;
}

// A tag read in full; then the attributes not wanted are dropped.
PageReader::Markup PageReader::ReadTagAgainInFull(PageToken& token, const char* lt)
{
    ReleaseAttributes(token, 0);
    const Markup markup = ReadTag(token, lt, false, false);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < token.attributes.size(); ++i) {
        const std::string& name = token.attributes[i].name;
        if (Wanted(name.data(), name.data() + name.size()))
            std::swap(token.attributes[kept++], token.attributes[i]);
    }
    ReleaseAttributes(token, kept);
    return markup;
}

// `filtered`: only the wanted attributes are kept. A tag with so many attributes that the limit may
// drop one is read again in full, so that the limit drops the same ones either way.
PageReader::Markup PageReader::ReadTag(PageToken& token, const char* lt, bool endTag, bool filtered)
{
    const char* q = lt + (endTag ? 2 : 1);
    const char* name = q;
    while (q < end_ && !EndsName(*q))
        ++q;
    token.name.clear();
    token.name.append(name, static_cast<std::size_t>(q - name));
    for (char& c : token.name)
        c = Lower(c);
    std::size_t count = 0;
    std::size_t passed = 0;  // attributes read past
    for (;;) {
        while (q < end_ && (Is(*q, kBlank) || *q == '/'))
            ++q;
        if (q >= end_)
            break;
        if (*q == '>') {
            ++q;
            examined_ += static_cast<std::size_t>(q - lt);
            ReleaseAttributes(token, count);
            token.kind = endTag ? PageToken::Kind::EndTag : PageToken::Kind::StartTag;
            token.text.clear();
            token.offset = static_cast<std::size_t>(lt - begin_);
            p_ = q;
            if (!endTag)
                rawTextName_ = RawTextElement(token.name);
            return Markup::Token;
        }
        const char* attributeName = q++;
        while (q < end_ && !EndsName(*q) && *q != '=')
            ++q;
        const char* attributeNameEnd = q;
        while (q < end_ && Is(*q, kBlank))
            ++q;
        const char* value = q;
        const char* valueEnd = q;
        bool hasValue = false;
        if (q < end_ && *q == '=') {
            ++q;
            while (q < end_ && Is(*q, kBlank))
                ++q;
            if (q < end_ && (*q == '"' || *q == '\'')) {
                value = q + 1;
                const void* close = std::memchr(value, *q, static_cast<std::size_t>(end_ - value));
                if (close == nullptr) {
                    q = end_;
                    break;
                }
                valueEnd = static_cast<const char*>(close);
                q = valueEnd + 1;
            } else {
                value = q;
                while (q < end_ && !Is(*q, kBlank) && *q != '>')
                    ++q;
                valueEnd = q;
            }
            hasValue = true;
        }
        if (endTag || count >= kMaxAttributes)
            continue;
        if (filtered && !Wanted(attributeName, attributeNameEnd)) {
            if (++passed + count >= kMaxAttributes)
                return ReadTagAgainInFull(token, lt);
            continue;
        }
        PageAttribute& attribute = NextAttribute(token, count);
        attribute.name.clear();
        attribute.name.append(attributeName, static_cast<std::size_t>(attributeNameEnd - attributeName));
        for (char& c : attribute.name)
            c = Lower(c);
        bool repeated = false;
        for (std::size_t i = 0; i < count && !repeated; ++i)
            repeated = token.attributes[i].name == attribute.name;
        if (repeated)
            continue;
        attribute.value.clear();
        if (hasValue)
            Decode(attribute.value, value, valueEnd, true);
        ++count;
    }
    // The page ends inside the tag: the tag is dropped.
    examined_ += static_cast<std::size_t>(end_ - lt);
    ReleaseAttributes(token, 0);
    p_ = end_;
    return Markup::Skipped;
}

PageAttribute& PageReader::NextAttribute(PageToken& token, std::size_t index)
{
    if (index < token.attributes.size())
        return token.attributes[index];
    if (!spare_.empty()) {
        token.attributes.push_back(std::move(spare_.back()));
        spare_.pop_back();
    } else {
        token.attributes.emplace_back();
    }
    return token.attributes.back();
}

// Keeps the first `keep` attributes; the others' buffers wait for the next tag.
void PageReader::ReleaseAttributes(PageToken& token, std::size_t keep)
{
    while (token.attributes.size() > keep) {
        spare_.push_back(std::move(token.attributes.back()));
        token.attributes.pop_back();
    }
}

// Text up to the next markup (a "<" that opens no markup is text), or kMaxTextBytes of it.
void PageReader::ReadText(PageToken& token)
{
    token.kind = PageToken::Kind::Text;
    token.name.clear();
    ReleaseAttributes(token, 0);
    token.text.clear();
    token.offset = static_cast<std::size_t>(p_ - begin_);
    const char* p = p_;
    while (p < end_ && token.text.size() < kMaxTextBytes) {
        const char* run = p;
        const char* limit = p + std::min<std::size_t>(static_cast<std::size_t>(end_ - p), kMaxTextBytes - token.text.size());
        while (p < limit && Is(*p, kPlain))
            ++p;
        token.text.append(run, p);
        examined_ += static_cast<std::size_t>(p - run);
        if (p >= end_)
            break;
        if (*p == '<') {
            const char next = p + 1 < end_ ? p[1] : '\0';
            const bool markup = Is(next, kLetter) || next == '!' || next == '?' || (next == '/' && end_ - p >= 3);
            // Markup at the token's start was found to be text (a "<" at the page's very end).
            if (markup && p > p_)
                break;
            token.text.push_back('<');
            ++p;
            ++examined_;
            continue;
        }
        p = *p == '&' ? DecodeReference(token.text, p, end_, false) : DecodeCharacters(token.text, p, end_, kMaxTextBytes);
    }
    p_ = p;
}

// Decodes bytes of a page (code page 932, character references) into UTF-8.
void PageReader::Decode(std::string& out, const char* p, const char* end, bool attribute)
{
    while (p < end) {
        const char* run = p;
        while (p < end && Is(*p, kPlain))
            ++p;
        out.append(run, p);
        examined_ += static_cast<std::size_t>(p - run);
        if (p >= end)
            break;
        if (*p == '<') {
            out.push_back('<');
            ++p;
            ++examined_;
            continue;
        }
        p = *p == '&' ? DecodeReference(out, p, end, attribute) : DecodeCharacters(out, p, end, SIZE_MAX);
    }
}

// Characters in a row that are neither ASCII nor a reference (code page 932 characters, zero bytes),
// up to the first other byte, or until `out` holds `limit` bytes (looked at before each character).
// They are decoded into a small buffer first, so that `out` grows a piece at a time.
const char* PageReader::DecodeCharacters(std::string& out, const char* p, const char* end, std::size_t limit)
{
    const Cp932Table& characters = Cp932Table::Instance();
    // A zero byte is no character of a page: U+FFFD, EF BF BD.
    constexpr std::uint32_t kPackedReplacement = 0x03BDBFEF;
    char buffer[256];
    std::size_t used = 0;
    // Characters start while `out` and the buffer together hold less than `limit` bytes.
    std::size_t room = limit - std::min(limit, out.size());
    const char* start = p;
    while (p < end && used < room) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte != 0 && byte < 0x80)
            break;
        const bool pair = IsCp932LeadByte(byte) && p + 1 < end && IsCp932TrailByte(static_cast<unsigned char>(p[1]));
        const std::uint32_t packed = pair ? characters.PackedDoubleUtf8(byte, static_cast<unsigned char>(p[1]))
            : byte == 0                   ? kPackedReplacement
                                          : characters.PackedSingleUtf8(byte);
        p += pair ? 2 : 1;
        buffer[used] = static_cast<char>(packed & 0xFF);
        buffer[used + 1] = static_cast<char>((packed >> 8) & 0xFF);
        buffer[used + 2] = static_cast<char>((packed >> 16) & 0xFF);
        used += packed >> 24;
        if (used > sizeof buffer - 3) {
            out.append(buffer, used);
            room -= used;
            used = 0;
        }
    }
    out.append(buffer, used);
    examined_ += static_cast<std::size_t>(p - start);
    return p;
}

// At "&": a numeric reference (decimal or hexadecimal, ";" optional), the longest named reference of
// HTML that the text begins with, or a plain "&". In an attribute value a name without its ";"
// followed by "=", a letter or a digit stays as written, as browsers keep it.
const char* PageReader::DecodeReference(std::string& out, const char* p, const char* end, bool attribute)
{
    const char* q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        const bool hex = q < end && (*q == 'x' || *q == 'X');
        if (hex)
            ++q;
        const char* digits = q;
        char32_t value = 0;
        while (q < end && Is(*q, hex ? kHex : kDigit)) {
            const char c = Lower(*q);
            const char32_t digit = c <= '9' ? static_cast<char32_t>(c - '0') : static_cast<char32_t>(c - 'a' + 10);
            value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
            ++q;
        }
        examined_ += static_cast<std::size_t>(q - p);
        if (q == digits) {
            out.push_back('&');
            return p + 1;
        }
        if (q < end && *q == ';')
            ++q;
        AppendUtf8(out, NumericReference(value));
        return q;
    }
    const char* name = q;
    while (q < end && static_cast<std::size_t>(q - name) < kLongestReferenceName && (Is(*q, kLetter) || Is(*q, kDigit)))
        ++q;
    if (q < end && *q == ';' && static_cast<std::size_t>(q - name) < kLongestReferenceName)
        ++q;
    examined_ += static_cast<std::size_t>(q - p);
    const NamedReference* found =
        q > name ? LongestNamedReference(std::string_view(name, static_cast<std::size_t>(q - name))) : nullptr;
    if (found == nullptr) {
        out.push_back('&');
        return p + 1;
    }
    const char* after = name + found->name.size();
    if (attribute && found->name.back() != ';' && after < end
        && (*after == '=' || Is(*after, kLetter) || Is(*after, kDigit))) {
        out.push_back('&');
        return p + 1;
    }
    out.append(found->utf8);
    return after;
}

// The contents of a <script>, <style> or <title>: up to its end tag, in any letter case, or to the
// page's end.
void PageReader::SkipRawText()
{
    const std::string_view name = rawTextName_;
    rawTextName_ = {};
    const char* q = p_;
    while (q < end_) {
        const void* lt = std::memchr(q, '<', static_cast<std::size_t>(end_ - q));
        if (lt == nullptr) {
            q = end_;
            break;
        }
        q = static_cast<const char*>(lt);
        const char* after = q + 2 + name.size();
        bool same = after < end_ && q[1] == '/';
        for (std::size_t k = 0; same && k < name.size(); ++k)
            same = Lower(q[2 + k]) == name[k];
        if (same && EndsName(*after))
            break;
        ++q;
    }
    examined_ += static_cast<std::size_t>(q - p_);
    p_ = q;
}

// After the next `wanted` byte from `from`, or the page's end.
const char* PageReader::AfterNext(char wanted, const char* from)
{
    const void* found = from < end_ ? std::memchr(from, wanted, static_cast<std::size_t>(end_ - from)) : nullptr;
    const char* after = found != nullptr ? static_cast<const char*>(found) + 1 : end_;
    examined_ += static_cast<std::size_t>(after - from);
    return after;
}

// After the "-->" that ends a comment begun before `from` ("<!-->" and "<!--->" end at once), or the
// page's end.
const char* PageReader::CommentEnd(const char* from)
{
    if (from < end_ && *from == '>')
        return from + 1;
    if (end_ - from >= 2 && from[0] == '-' && from[1] == '>')
        return from + 2;
    const std::string_view rest(from, static_cast<std::size_t>(end_ - from));
    const std::size_t close = rest.find("-->");
    const char* after = close == std::string_view::npos ? end_ : from + close + 3;
    examined_ += static_cast<std::size_t>(after - from);
    return after;
}

}  // namespace sorenta
