/*
 * Cleans UTF-8 text in one pass that appends what it keeps to a new string. Stretches that need no
 * check are copied whole; what stops such a stretch is decoded as one character and then dropped,
 * folded into a blank or line feed, or copied. Trimming comes last, on the finished output, so
 * that blanks left at an end by dropped characters go too.
 */
#include "programmes/ExportText.h"

#include "text/Utf8.h"

namespace sorenta {

namespace {

bool Kept(char32_t c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n';
    if (c >= 0x7F && c <= 0x9F)
        return false;
    // The mask matches the last two code points of each plane, such as U+FFFE and U+1FFFF.
    if (c == 0xFFFD || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return false;
    return true;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes from i on that stand as they are: printable ASCII but the blank, and the well-formed
// characters U+1000..U+CFFF (kana and kanji among them), of which none is dropped.
std::size_t CleanRunEnd(std::string_view utf8, std::size_t i)
{
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Lead bytes E0 and ED are left to the decoder, since some second bytes after them make
        // overlong forms or surrogates.
        if (c > 0x20 && c < 0x7F)
            ++i;
        else if (c >= 0xE1 && c <= 0xEC && i + 2 < utf8.size() && IsContinuation(utf8[i + 1]) && IsContinuation(utf8[i + 2]))
            i += 3;
        else
            break;
    }
    return i;
}

}  // namespace

std::string ExportText(std::string_view utf8, bool oneLine)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (const std::size_t end = CleanRunEnd(utf8, i); end > i) {
            out.append(utf8.data() + i, end - i);
            i = end;
            continue;
        }
        const Utf8Step step = DecodeUtf8Step(utf8.substr(i));
        const std::size_t length = step.length;
        char32_t c = step.character;
        if (!step.valid) {
            i += length;
            continue;
        }
        // CR LF is one line break, a CR alone too.
        if (c == '\r') {
            c = '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                // Skips the CR alone; the line feed after it is written in the next round.
                ++i;
                continue;
            }
        }
        if (Kept(c)) {
            if (oneLine && (c == '\t' || c == '\n' || c == ' ')) {
                if (!out.empty() && out.back() != ' ')
                    out.push_back(' ');
            } else if (c == '\n') {
                out.push_back('\n');
            } else {
                out.append(utf8.substr(i, length));
            }
        }
        i += length;
    }
    const std::size_t first = out.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return {};
    // The tail goes first, so that the index in first still holds.
    out.erase(out.find_last_not_of(" \t\n") + 1);
    out.erase(0, first);
    return out;
}

}  // namespace sorenta
