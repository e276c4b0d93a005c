/*
 * Rewrites a slot page in two passes. The first walks through six states, switched by markers in a
 * fixed order, and copies the wanted stretches into a zero-filled buffer. The second reads that
 * buffer, puts a named anchor into hour cells, points images at ../image/ and collects their
 * paths, dropping zero bytes on the way.
 */
#pragma once

// The straightforward rewriting, position by position, that the fast one must agree with byte for byte.
// Every marker is tried at every position; the cut buffer has the page's size and stays zero past the cut
// text; a read past the end of a buffer sees a zero byte.

#include "import/RewriteSlotPage.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sorenta::reference {

// Folds ASCII letters only and ignores the locale, so the bytes of two-byte characters outside A
// to Z stay as they are.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool MarkerAt(std::string_view buffer, std::size_t p, std::string_view marker)
{
    for (std::size_t k = 0; k < marker.size(); ++k) {
        if (p + k >= buffer.size())
            return false;
        if (FoldCase(buffer[p + k]) != FoldCase(marker[k]))
            return false;
    }
    return true;
}

inline char ByteAt(std::string_view buffer, std::size_t p) { return p < buffer.size() ? buffer[p] : '\0'; }

inline std::string WithoutZeroBytes(std::string_view bytes)
{
    std::string kept;
    for (char c : bytes)
        if (c != '\0')
            kept.push_back(c);
    return kept;
}

inline RewrittenSlot RewriteSlotPage(std::string_view page, bool firstSlot)
{
    const std::string_view headEnd = "<META";
    const std::string formStart = std::string("<form name=") + '"' + "your_station" + '"' + ">";
    const std::string_view rowStart = "<tr>";
    const std::string_view rowEnd = "</tr>";
    const std::string_view formEnd = "</form>";
    const std::string hourCell = std::string("<tr><td align=") + '"' + "center" + '"' + ">";
    const std::string_view image = "IMG SRC=";

    const std::size_t n = page.size();
    std::string cut(n, '\0');
    std::size_t next = 0;
    int state = 1;
    // The first slot keeps what precedes the first <META; later slots start copying at the form
    // tag.
    bool copy = firstSlot;
    for (std::size_t p = 0; p < n; ++p) {
        if (state == 1 && MarkerAt(page, p, headEnd)) {
            copy = false;
            state = 2;
        }
        if (state == 2 && MarkerAt(page, p, formStart)) {
            copy = true;
            state = 3;
        }
        if (state == 3 && MarkerAt(page, p, rowStart)) {
            copy = false;
            state = 4;
            if (firstSlot) {
                copy = true;
                // Steps over the <tr>, so the first slot keeps its header row without that tag.
                // Later slots skip the row up to its </tr>, which is itself copied.
                p += 4;
            }
        }
        if (state == 4 && MarkerAt(page, p, rowEnd)) {
            copy = true;
            state = 5;
        }
        if (state == 5 && MarkerAt(page, p, formEnd)) {
            copy = false;
            state = 6;
        }
        if (copy && next < n)
            cut[next++] = ByteAt(page, p);
    }

    RewrittenSlot result;
    const std::string_view buffer = cut;
    for (std::size_t p = 0; p < n; ++p) {
        if (MarkerAt(buffer, p, hourCell)) {
            // The hour cell marker is 23 bytes long, so the hour starts at p + 23. A second digit
            // is taken unless a tag follows: "5<" gives L5 and "12" gives L12.
            std::string h(1, ByteAt(buffer, p + 23));
            if (ByteAt(buffer, p + 24) != '<')
                h.push_back(ByteAt(buffer, p + 24));
            result.section += hourCell;
            result.section += std::string("<A NAME=") + '"' + "L" + WithoutZeroBytes(h) + '"' + ">";
            // Leaves p on the first digit, which the end of the loop body then copies.
            p += 23;
        }
        if (MarkerAt(buffer, p, image)) {
            std::size_t end = p + 10;
            while (end < n && buffer[end] != '"')
                ++end;
            // The path starts ten bytes in, past the quote and one more character: "/images/a.gif"
            // yields images/a.gif. The test also keeps substr from throwing when p + 10 lies
            // beyond the buffer.
            const std::string path = p + 10 < end ? std::string(buffer.substr(p + 10, end - (p + 10))) : std::string();
            result.imagePaths.push_back(WithoutZeroBytes(path));
            // Counts the path with its zero bytes, because p is a buffer position; it lands on the
            // closing quote, copied below.
            p += 10 + path.size();
            const std::size_t slash = path.rfind('/');
            const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
            result.section += std::string("IMG SRC=") + '"' + "../image/" + WithoutZeroBytes(file);
        }
        if (ByteAt(buffer, p) != '\0')
            result.section.push_back(ByteAt(buffer, p));
    }
    return result;
}

}  // namespace sorenta::reference
