#include "pages/PageReader.h"
#include "text/CodePage932.h"

#include <gtest/gtest.h>

#include <span>

namespace sorenta {
namespace {

// The tokens of a page in one line: <name a=v>, </name>, and text as it stands, joined by "|".
std::string Tokens(std::string_view page, std::span<const std::string_view> keep = {})
{
    PageReader reader(page);
    reader.KeepOnlyAttributes(keep);
    PageToken token;
    std::string out;
    while (reader.Next(token)) {
        if (!out.empty())
            out += "|";
        switch (token.kind) {
        case PageToken::Kind::StartTag:
            out += "<" + token.name;
            for (const PageAttribute& attribute : token.attributes)
                out += " " + attribute.name + "=" + attribute.value;
            out += ">";
            break;
        case PageToken::Kind::EndTag:
            out += "</" + token.name + ">";
            break;
        case PageToken::Kind::Text:
            out += token.text;
            break;
        }
    }
    return out;
}

std::string Repeated(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Attributes " x0 x1 ...": `count` of them, each `prefix` and its number.
std::string Attributes(std::string_view prefix, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += " " + std::string(prefix) + std::to_string(i);
    return out;
}

struct TokenCase {
    std::string page;  // UTF-8; written to the reader in code page 932
    std::string tokens;
};

TEST(PageReaderTest, ReadsTagsTextReferencesAndSkipsWhatIsNoText)
{
    const TokenCase cases[] = {
        {"<p class=x id=\"y\" title='z w'>Hi</p>", "<p class=x id=y title=z w>|Hi|</p>"},
        {"<TD ALIGN=\"center\" VAlign=top>", "<td align=center valign=top>"},
        {"<a href=1 HREF=2 title = 'spaced'>", "<a href=1 title=spaced>"},
        {"<input checked disabled=>", "<input checked= disabled=>"},
        {"<br/><img src=a.gif /><hr/ >", "<br>|<img src=a.gif>|<hr>"},
        {"<a href=x>y</a >", "<a href=x>|y|</a>"},
        {"</td class=\"a>b\">x", "</td>|x"},
        {"<img alt=\"字幕\" src=\"../image/ji.gif\">番組表　ｱｲｳ", "<img alt=字幕 src=../image/ji.gif>|番組表　ｱｲｳ"},
        // References: numeric with and without ";", every named one of HTML (longest match, the old
        // names also bare), and what is no reference.
        {"&amp; &lt;&gt;&quot;&apos; &nbsp;|&copy &notit; &NotEqualTilde; &Eacute&eacute;",
         "& <>\"' \u00A0|© ¬it; \u2242\u0338 Éé"},
        {"&#65;&#x42;&#X43&#0;&#x110000;&#xD800;&#128;&#159;&#99999999999;",
         "ABC\uFFFD\uFFFD\uFFFD\u20AC\u0178\uFFFD"},
        {"& &# &#x; &bogus; &amp", "& &# &#x; &bogus; &"},
        {"<a href=\"?a=1&amp;b=2&copy=3&lt\" title=&copyx>", "<a href=?a=1&b=2&copy=3< title=&copyx>"},
        {"<p title=\"&#x41;&#12354;&hearts;\">", "<p title=Aあ♥>"},
        // Comments, declarations and processing instructions are skipped, also unterminated.
        {"a<!-- x <b> -->b<!-->c<!--->d<!---->e", "a|b|c|d|e"},
        {"a<!-- never closed <b>", "a"},
        {"<!DOCTYPE html><?xml version=\"1.0\"?>a<![CDATA[x]]>b", "a|b"},
        {"a</>b</ x>c", "a|b|c"},
        // Script, style and title contents are skipped up to their end tag in any letter case.
        {"<script>if (a<b) x=\"</scr\";</script>t<STYLE>p{}</Style >u<title>T&amp;</TITLE>v",
         "<script>|</script>|t|<style>|</style>|u|<title>|</title>|v"},
        {"<script type=text/javascript>a<b>c", "<script type=text/javascript>"},
        // Unterminated tags end at the page's end; a "<" that opens no markup is text.
        {"text<a href=\"x", "text"},
        {"text<a href=x", "text"},
        {"text<a", "text"},
        {"a < b <3 c<", "a < b <3 c<"},
        {"a</", "a</"},
        {"1<2<p>", "1<2|<p>"},
        // Long runs of characters, half-width kana growing to three bytes each.
        {Repeated("ｱあ", 300) + "<b>" + Repeated("漢", 200), Repeated("ｱあ", 300) + "|<b>|" + Repeated("漢", 200)},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(Tokens(Utf8ToCp932(c.page)), c.tokens) << c.page;
}

TEST(PageReaderTest, KeepsOnlyTheAttributesAskedForAndDropsTheSameOnesAtTheLimit)
{
    static constexpr std::string_view kKeep[] = {"href", "colspan"};
    const std::string wide = "<td" + Attributes("x", 70) + " colspan=2>";
    const TokenCase cases[] = {
        {"<a class=k HREF=\"&amp;x\" title=t>y</a>", "<a href=&x>|y|</a>"},
        {"<a href=1 class=k href=2 Href=3>", "<a href=1>"},
        {"<td bgcolor=#fff colspan=3 rowspan=2>", "<td colspan=3>"},
        {"<p class=\"a>b\" id=c>d", "<p>|d"},
        {"<td class=\"x", ""},
        // Many attributes of one name count once, as without a choice.
        {"<td" + Repeated(" x", 80) + " colspan=4>", "<td colspan=4>"},
        // Past the limit of distinct attributes the one asked for is dropped either way.
        {wide, "<td>"},
        {"<td" + Attributes("x", 40) + " colspan=2" + Attributes("y", 40) + ">", "<td colspan=2>"},
    };
    for (const TokenCase& c : cases) {
        const std::string page = Utf8ToCp932(c.page);
        EXPECT_EQ(Tokens(page, kKeep), c.tokens) << c.page;
        // The tokens are those of the whole reading, less the attributes not asked for.
        PageReader all(page);
        PageToken token;
        std::string expected;
        while (all.Next(token)) {
            expected += expected.empty() ? "" : "|";
            if (token.kind == PageToken::Kind::Text) {
                expected += token.text;
            } else if (token.kind == PageToken::Kind::EndTag) {
                expected += "</" + token.name + ">";
            } else {
                expected += "<" + token.name;
                for (const PageAttribute& attribute : token.attributes)
                    if (attribute.name == "href" || attribute.name == "colspan")
                        expected += " " + attribute.name + "=" + attribute.value;
                expected += ">";
            }
        }
        EXPECT_EQ(Tokens(page, kKeep), expected) << c.page;
    }
}

TEST(PageReaderTest, BytesThatAreNoCharacterBecomeTheReplacementCharacter)
{
    const TokenCase cases[] = {
        {std::string("a\0b", 3), "a\uFFFDb"},
        {"\x81", "\uFFFD"},
        {"\x81 x", "\uFFFD x"},
        {"\x82\xA0\x82", "あ\uFFFD"},
        {"<p title=\"\x81\">", "<p title=\uFFFD>"},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(Tokens(c.page), c.tokens) << c.page;
}

TEST(PageReaderTest, GivesOffsetsFindsAttributesAndSplitsLongTextBetweenCharacters)
{
    const std::string page = Utf8ToCp932("ab<p Class=k>あ</p>");
    PageReader reader(page);
    PageToken token;
    std::vector<std::size_t> offsets;
    while (reader.Next(token)) {
        offsets.push_back(token.offset);
        if (token.kind == PageToken::Kind::StartTag) {
            ASSERT_NE(reader.Find(token, "class"), nullptr);
            EXPECT_EQ(reader.Find(token, "class")->value, "k");
            EXPECT_EQ(reader.Find(token, "id"), nullptr);
        }
    }
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 2, 13, 15}));

    std::string long_text(100'000, 'x');
    for (int i = 0; i < 100'000; ++i)
        long_text += "あ";
    const std::string cp932 = Utf8ToCp932(long_text + "<b>");
    PageReader longReader(cp932);
    std::string joined;
    int texts = 0;
    while (longReader.Next(token) && token.kind == PageToken::Kind::Text) {
        EXPECT_LE(token.text.size(), PageReader::kMaxTextBytes + 8);
        // Whole characters only: no token begins with a continuation byte.
        EXPECT_NE(static_cast<unsigned char>(token.text[0]) & 0xC0, 0x80);
        joined += token.text;
        ++texts;
    }
    EXPECT_GT(texts, 1);
    EXPECT_EQ(joined, long_text);
    EXPECT_EQ(token.name, "b");
}

// Hostile markup: the reader looks at each byte a bounded number of times, however the page goes.
TEST(PageReaderTest, LooksAtEveryPageAFewTimesItsSizeWhateverItsMarkup)
{
    const std::string pieces[] = {
        "a<b ", "<a href=\"", "<a x='", "<!--", "<!-- -- ->", "<script>", "<script></scr", "<style>a<b",
        "&amp", "&#", "&#x", "&ThisIsNoReferenceAtAllThatIsLong;", "</", "</x", "<!", "<?", "<p a=b c",
        "<td\x81", "<<<<", "<a href=x>y", "\x81\x81\x81", "<title>", "<p a=1 a=1 a=1 a=1",
    };
    for (const std::string& piece : pieces) {
        std::size_t examined[2] = {};
        std::size_t tokens[2] = {};
        for (int round = 0; round < 2; ++round) {
            std::string page;
            while (page.size() < (round == 0 ? 200'000u : 400'000u))
                page += piece;
            PageReader reader(page);
            PageToken token;
            while (reader.Next(token))
                ++tokens[round];
            examined[round] = reader.BytesExamined();
            EXPECT_LE(examined[round], 3 * page.size()) << piece;
            EXPECT_GE(examined[round], page.size() / 2) << piece;
        }
        // Twice the page, about twice the work.
        EXPECT_LE(examined[1], 2 * examined[0] + 2 * piece.size() + 64) << piece;
        EXPECT_LE(tokens[1], 2 * tokens[0] + 2) << piece;
    }
}

}  // namespace
}  // namespace sorenta
