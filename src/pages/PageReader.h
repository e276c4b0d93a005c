#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

struct PageAttribute {
    std::string name;   // ASCII lower case
    std::string value;  // UTF-8, character references decoded
};

struct PageToken {
    enum class Kind { StartTag, EndTag, Text };
    Kind kind = Kind::Text;
    std::string name;                       // tag name, ASCII lower case (tags)
    std::vector<PageAttribute> attributes;  // start tags; the first of two of the same name counts
    std::string text;                       // Text: UTF-8, character references decoded, as written (no folding)
    std::size_t offset = 0;                 // byte offset in the page where the token starts
};

// Walks a stored page (code page 932 bytes) once, linear in its size whatever its markup:
// comments, <script>, <style> and <title> contents are skipped; unterminated markup ends as text or at
// the page's end (a tag that the page's end cuts off is dropped). Text is split where markup stands,
// and a text longer than kMaxTextBytes comes as several Text tokens in a row (each at most a few
// bytes over it), split between characters.
class PageReader {
public:
    explicit PageReader(std::string_view cp932Page);

    // Start tags keep only the attributes of these names (ASCII lower case; the names must outlive
    // the reader): the others are read past without being decoded. Empty (the default): all of them.
    void KeepOnlyAttributes(std::span<const std::string_view> names) { wanted_ = names; }

    // The next token; false at the end. Reuses the token's buffers.
    bool Next(PageToken& token);

    // The attribute of a start tag with this name (ASCII lower case), or nullptr.
    const PageAttribute* Find(const PageToken& tag, std::string_view name) const;

    // The page bytes looked at so far, each look counted: a small multiple of the page's size.
    std::size_t BytesExamined() const { return examined_; }

    static constexpr std::size_t kMaxTextBytes = 64 * 1024;
    // A tag keeps at most this many attributes; further ones are read and dropped.
    static constexpr std::size_t kMaxAttributes = 64;

private:
    enum class Markup { Token, Skipped, Text };

    Markup ReadMarkup(PageToken& token);
    Markup ReadTag(PageToken& token, const char* lt, bool endTag, bool filtered);
    Markup ReadTagAgainInFull(PageToken& token, const char* lt);
    bool Wanted(const char* name, const char* end) const;
    void ReadText(PageToken& token);
    void SkipRawText();
    const char* AfterNext(char wanted, const char* from);
    const char* CommentEnd(const char* from);
    void Decode(std::string& out, const char* p, const char* end, bool attribute);
    const char* DecodeCharacters(std::string& out, const char* p, const char* end, std::size_t limit);
    const char* DecodeReference(std::string& out, const char* p, const char* end, bool attribute);
    PageAttribute& NextAttribute(PageToken& token, std::size_t index);
    void ReleaseAttributes(PageToken& token, std::size_t keep);

    const char* begin_;
    const char* end_;
    const char* p_;
    // While the contents of a <script>, <style> or <title> remain to be skipped: that name.
    std::string_view rawTextName_;
    std::size_t examined_ = 0;
    std::vector<PageAttribute> spare_;
    std::span<const std::string_view> wanted_;
};

}  // namespace sorenta
