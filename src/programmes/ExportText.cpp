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
    if (c == 0xFFFD || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return false;
    return true;
}

}  // namespace

std::string ExportText(std::string_view utf8, bool oneLine)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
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
    out.erase(out.find_last_not_of(" \t\n") + 1);
    out.erase(0, first);
    return out;
}

}  // namespace sorenta
