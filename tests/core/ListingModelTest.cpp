/*
 * Checks the naming rules that tie a region and a date to the site's pages and to the stored ones.
 * A region index picks a row of the table, whose site code goes into the page address together
 * with the site root and the address form read from the settings. The stored page name takes the
 * index and the date, and PageDate reads the date back. Tests that write settings use a file in a
 * fresh folder, so the first page addresses are built from the defaults. The rest check which
 * texts count as web or site addresses.
 */
#include "model/ListingStore.h"
#include "model/Region.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace sorenta {
namespace {

class ListingModelTest : public ::testing::Test {
protected:
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
};

TEST(RegionTable, IrregularRowsAndIndexZero)
{
    // There are 47 rows numbered from 1, and row 0, whose site code is empty and whose prefecture
    // code is 0.
    EXPECT_EQ(Regions().size(), 48u);
    EXPECT_EQ(RegionAt(0).SiteCode, "");
    EXPECT_EQ(RegionAt(0).PrefectureCode, 0);
    struct Row {
        int index;
        const char* name;
        const char* site;
        const char* area;
        int code;
    };
    // Index and prefecture code differ in the middle of the table: row 8 has code 13 and row 12
    // has code 8. Site codes go into page addresses as they stand, so irregular ones such as
    // "nawa" and "sizu" must keep their spelling.
    for (const Row& row : {Row{1, "北海道", "hokk", "hokkaido", 1}, Row{4, "宮城", "miya", "touhoku", 4},
                           Row{7, "福島", "fuku", "touhoku", 7}, Row{8, "東京", "tokyo", "kanto", 13},
                           Row{12, "茨城", "ibaraki", "kanto", 8}, Row{15, "山梨", "yamanasi", "kanto", 19},
                           Row{16, "新潟", "niigata", "hokuriku", 15}, Row{17, "長野", "nagano", "kanto", 20},
                           Row{21, "愛知", "aichi", "toukai", 23}, Row{23, "静岡", "sizu", "toukai", 22},
                           Row{25, "大阪", "osaka", "kinki", 27}, Row{26, "兵庫", "hyougo", "kinki", 28},
                           Row{28, "滋賀", "siga", "kinki", 25}, Row{34, "広島", "hirosima", "tyugoku", 34},
                           Row{36, "徳島", "tokusima", "sikoku", 36}, Row{46, "鹿児島", "kagosima", "kyusyu", 46},
                           Row{47, "沖縄", "nawa", "nansei", 47}}) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(RegionAt(row.index).DisplayName, row.name);
        EXPECT_EQ(RegionAt(row.index).SiteCode, row.site);
        EXPECT_EQ(RegionAt(row.index).AreaCode, row.area);
        EXPECT_EQ(RegionAt(row.index).PrefectureCode, row.code);
    }
    // Rows 1..7 and 29..47 have code = index.
    for (int i : {1, 2, 3, 5, 6, 29, 30, 40, 45})
        EXPECT_EQ(RegionAt(i).PrefectureCode, i);
}

TEST_F(ListingModelTest, SitePageAddress)
{
    const std::string root(kDefaultSiteRoot);
    EXPECT_EQ(SitePageAddress(settings, 8, {2003, 11, 13}, 5), root + "/tables/1113/GBS/tokyo/05.html");
    EXPECT_EQ(SitePageAddress(settings, 47, {2004, 2, 1}, 25), root + "/tables/0201/GBS/nawa/25.html");
    // Row 0 has no site code, so nothing stands between the two slashes; an address is still
    // built.
    EXPECT_EQ(SitePageAddress(settings, 0, {2004, 2, 1}, 9), root + "/tables/0201/GBS//09.html");

    ASSERT_TRUE(WriteSetting(settings, SettingKey::IepgAddress, "1"));
    EXPECT_EQ(SitePageAddress(settings, 8, {2003, 11, 13}, 5), root + "/tables/1113/GBS/tokyo/05i.html");
    // The value "1" puts an "i" after the hour, while "2" gives the same address as the default.
    ASSERT_TRUE(WriteSetting(settings, SettingKey::IepgAddress, "2"));
    EXPECT_EQ(SitePageAddress(settings, 8, {2003, 11, 13}, 5), root + "/tables/1113/GBS/tokyo/05.html");

    ASSERT_TRUE(WriteSetting(settings, SettingKey::ListingsSite, "https://tv.example.jp:8443"));
    EXPECT_EQ(SitePageAddress(settings, 1, {2004, 3, 9}, 13), "https://tv.example.jp:8443/tables/0309/GBS/hokk/13.html");
}

// Every path is appended with its leading "/", so a root typed with a trailing slash loses it.
TEST_F(ListingModelTest, SiteRootsLoseTrailingSlashes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://tv.test/", "http://tv.test"},
        {"http://tv.test:8080//", "http://tv.test:8080"},
        {"http://tv.test/base/", "http://tv.test/base"},
        {"http://tv.test", "http://tv.test"},
        {"http://", "http://"},
    };
    for (const auto& [stored, root] : cases) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(WriteSetting(settings, SettingKey::ListingsSite, stored));
        ASSERT_TRUE(WriteSetting(settings, SettingKey::WeatherSite, stored));
        EXPECT_EQ(ListingsSiteRoot(settings), root);
        EXPECT_EQ(WeatherSiteRoot(settings), root);
    }
    ASSERT_TRUE(WriteSetting(settings, SettingKey::ListingsSite, "http://tv.test/"));
    EXPECT_EQ(SitePageAddress(settings, 8, {2003, 11, 13}, 5), "http://tv.test/tables/1113/GBS/tokyo/05.html");
}

TEST(LocalPageNameTest, NamesAndDatesReadBack)
{
    EXPECT_EQ(LocalPageName(0, 8, {2003, 11, 13}), "0820031113.htm");
    EXPECT_EQ(LocalPageName(0, 1, {2004, 3, 9}), "0120040309.htm");
    // A first argument of 0 adds nothing, and 1 puts "1" in front: "1", then the region "01", then
    // the date "20040309".
    EXPECT_EQ(LocalPageName(1, 1, {2004, 3, 9}), "10120040309.htm");
    EXPECT_EQ(LocalPageName(0, 0, {2004, 3, 9}).substr(0, 2), "00");

    EXPECT_EQ(PageDate("0820031113.htm"), (Date{2003, 11, 13}));
    EXPECT_EQ(PageDate("4720041231.htm"), (Date{2004, 12, 31}));
    // Ten digits are not enough, the date must exist: 20031332 has month 13 and 20030230 is the
    // 30th of February. The last name is a digit short and has no ending.
    for (const char* bad : {"", "x.htm", "08abcd1113.htm", "0820031332.htm", "0820030230.htm", "desktop.ini", "082003111"})
        EXPECT_FALSE(PageDate(bad).has_value()) << bad;
}

TEST(WebAddress, SchemesAcceptedExactly)
{
    EXPECT_TRUE(IsWebAddress("http://a/b.gif"));
    EXPECT_TRUE(IsWebAddress("https://a/b.gif"));
    // The scheme is compared with its case, so capitals are refused.
    EXPECT_FALSE(IsWebAddress("HTTP://a/b.gif"));
    EXPECT_FALSE(IsWebAddress("Https://a"));
    EXPECT_FALSE(IsWebAddress("ftp://a"));
    EXPECT_FALSE(IsWebAddress(""));
}

TEST_F(ListingModelTest, SiteAddressesOfTheSettingsDialog)
{
    for (const char* good : {"http://127.0.0.1:8642", "https://tv.example.jp/", "http://tv.example/listings"})
        EXPECT_TRUE(IsSiteAddress(good)) << good;
    for (const char* bad : {"", "tv.example.jp", "ftp://tv.example", "HTTP://tv.example", "http:tv.example",
                            "http://", "https:///tables", "http://:80", "http://tv example", "http://tv\t.jp",
                            "javascript:alert(1)", "file:///etc/passwd"})
        EXPECT_FALSE(IsSiteAddress(bad)) << bad;
}

}  // namespace
}  // namespace sorenta
