// The rewriting skips ahead to candidate bytes; the straightforward version tries every marker at every
// position. Both must give the same section and the same image paths, byte for byte.
#include "core/support/ReferenceRewriteSlotPage.h"
#include "core/support/SlotPageSamples.h"
#include "import/RewriteSlotPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace sorenta {
namespace {

::testing::AssertionResult SameAsReference(const std::string& page, bool firstSlot)
{
    const RewrittenSlot fast = RewriteSlotPage(page, firstSlot);
    const RewrittenSlot slow = reference::RewriteSlotPage(page, firstSlot);
    if (fast.section != slow.section) {
        const auto mismatch = std::mismatch(fast.section.begin(), fast.section.end(), slow.section.begin(),
                                            slow.section.end());
        return ::testing::AssertionFailure()
            << "sections differ at byte " << (mismatch.first - fast.section.begin()) << " (lengths "
            << fast.section.size() << " and " << slow.section.size() << ") for a page of " << page.size()
            << " bytes, first slot " << firstSlot;
    }
    if (fast.imagePaths != slow.imagePaths)
        return ::testing::AssertionFailure() << "image paths differ (" << fast.imagePaths.size() << " and "
                                             << slow.imagePaths.size() << ") for a page of " << page.size() << " bytes";
    for (const std::string& path : fast.imagePaths)
        if (path.find('\0') != std::string::npos)
            return ::testing::AssertionFailure() << "an image path holds a zero byte";
    if (fast.section.find('\0') != std::string::npos)
        return ::testing::AssertionFailure() << "the section holds a zero byte";
    return ::testing::AssertionSuccess();
}

TEST(RewriteSlotPageDifferential, RandomPagesSeededWithMarkers)
{
    std::mt19937 random(20031113);
    for (int round = 0; round < 10000; ++round) {
        // Mostly short pages; some long enough for many 16-byte steps.
        const std::size_t pieces = round % 10 == 0 ? 300 : 12;
        const std::string page = round % 2 == 0 ? samples::RandomMarkerSoup(random, pieces * 4)
                                                : samples::RandomStructuredPage(random, pieces);
        ASSERT_TRUE(SameAsReference(page, true)) << "round " << round;
        ASSERT_TRUE(SameAsReference(page, false)) << "round " << round;
    }
}

// Every marker at every offset of short fillers, so that a match falls at each place of a 16-byte step
// and at each distance from the end.
TEST(RewriteSlotPageDifferential, MarkersAtEveryOffset)
{
    const std::string markers[] = {"<META", "<form name=\"your_station\">", "<tr>", "</tr>", "</form>",
                                   "<tr><td align=\"center\">12", "<tr><td align=\"center\">", "IMG SRC=\"/a/b",
                                   "IMG SRC=", std::string(1, '\0')};
    const std::string before = "<META><form name=\"your_station\"><tr>";
    for (const std::string& marker : markers) {
        for (std::size_t length = 0; length < 70; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string page(length, 'x');
                page.insert(at, marker);
                ASSERT_TRUE(SameAsReference(page, true)) << "marker " << marker << " at " << at;
                ASSERT_TRUE(SameAsReference(before + page, false)) << "marker " << marker << " at " << at;
            }
        }
    }
}

TEST(RewriteSlotPageDifferential, RealisticPages)
{
    for (int slot = 0; slot < 6; ++slot) {
        const std::string page = samples::RealisticSlotPage(5 + 4 * slot, 100 * 1024, static_cast<std::uint32_t>(slot));
        ASSERT_TRUE(SameAsReference(page, slot == 0)) << "slot " << slot;
        const RewrittenSlot rewritten = RewriteSlotPage(page, slot == 0);
        // Every hour row got its anchor, and the table's images are all reported.
        EXPECT_NE(rewritten.section.find("<A NAME=\"L" + std::to_string(5 + 4 * slot) + "\">"), std::string::npos);
        EXPECT_GT(rewritten.imagePaths.size(), 8u);
    }
}

}  // namespace
}  // namespace sorenta
