/*
 * Holds the fixed table of regions and looks rows up by index. The table is built at compile time
 * and lives as long as the program, so the references handed out, and the texts in them, stay
 * valid.
 */
#include "model/Region.h"

namespace sorenta {

const std::array<Region, kRegionCount + 1>& Regions()
{
    // A row's position is its RegionIndex, and LocalPageName writes that index into file names, so
    // moving a row would make stored pages belong to another region. The index is not the
    // prefecture code: Tokyo is row 8 with code 13. Nor do areas form unbroken runs: row 17 is
    // kanto between the hokuriku rows 16 and 18. The spellings are lookup keys and follow no
    // single romanization (shimane, but hirosima), so they must not be evened out. A missing row
    // would still compile, leaving an empty one at the end.
    static constexpr std::array<Region, kRegionCount + 1> table{{
        Region{"", "", "", 0},  // 0: no region
        Region{"北海道", "hokk", "hokkaido", 1},  // 1
        Region{"青森", "aomori", "touhoku", 2},  // 2
        Region{"岩手", "iwate", "touhoku", 3},  // 3
        Region{"宮城", "miya", "touhoku", 4},  // 4
        Region{"秋田", "akita", "touhoku", 5},  // 5
        Region{"山形", "yamagata", "touhoku", 6},  // 6
        Region{"福島", "fuku", "touhoku", 7},  // 7
        Region{"東京", "tokyo", "kanto", 13},  // 8
        Region{"神奈川", "kanagawa", "kanto", 14},  // 9
        Region{"埼玉", "saitama", "kanto", 11},  // 10
        Region{"千葉", "chiba", "kanto", 12},  // 11
        Region{"茨城", "ibaraki", "kanto", 8},  // 12
        Region{"栃木", "tochigi", "kanto", 9},  // 13
        Region{"群馬", "gunma", "kanto", 10},  // 14
        Region{"山梨", "yamanasi", "kanto", 19},  // 15
        Region{"新潟", "niigata", "hokuriku", 15},  // 16
        Region{"長野", "nagano", "kanto", 20},  // 17
        Region{"富山", "toyama", "hokuriku", 16},  // 18
        Region{"石川", "ishikawa", "hokuriku", 17},  // 19
        Region{"福井", "fukui", "hokuriku", 18},  // 20
        Region{"愛知", "aichi", "toukai", 23},  // 21
        Region{"岐阜", "gifu", "toukai", 21},  // 22
        Region{"静岡", "sizu", "toukai", 22},  // 23
        Region{"三重", "mie", "toukai", 24},  // 24
        Region{"大阪", "osaka", "kinki", 27},  // 25
        Region{"兵庫", "hyougo", "kinki", 28},  // 26
        Region{"京都", "kyoto", "kinki", 26},  // 27
        Region{"滋賀", "siga", "kinki", 25},  // 28
        Region{"奈良", "nara", "kinki", 29},  // 29
        Region{"和歌山", "wakayama", "kinki", 30},  // 30
        Region{"鳥取", "tottori", "tyugoku", 31},  // 31
        Region{"島根", "shimane", "tyugoku", 32},  // 32
        Region{"岡山", "okayama", "tyugoku", 33},  // 33
        Region{"広島", "hirosima", "tyugoku", 34},  // 34
        Region{"山口", "yamaguchi", "tyugoku", 35},  // 35
        Region{"徳島", "tokusima", "sikoku", 36},  // 36
        Region{"香川", "kagawa", "sikoku", 37},  // 37
        Region{"愛媛", "ehime", "sikoku", 38},  // 38
        Region{"高知", "kouchi", "sikoku", 39},  // 39
        Region{"福岡", "fukuoka", "kyusyu", 40},  // 40
        Region{"佐賀", "saga", "kyusyu", 41},  // 41
        Region{"長崎", "nagasaki", "kyusyu", 42},  // 42
        Region{"熊本", "kumamoto", "kyusyu", 43},  // 43
        Region{"大分", "oita", "kyusyu", 44},  // 44
        Region{"宮崎", "miyazaki", "kyusyu", 45},  // 45
        Region{"鹿児島", "kagosima", "kyusyu", 46},  // 46
        Region{"沖縄", "nawa", "nansei", 47},  // 47
    }};
    return table;
}

const Region& RegionAt(RegionIndex index)
{
    const auto& table = Regions();
    // The test for negatives must precede the cast, which would turn -1 into a huge position. Both
    // -1 and 48 give row 0, so callers always get a usable reference.
    if (index < 0 || index > kRegionCount)
        return table[0];
    return table[static_cast<std::size_t>(index)];
}

}  // namespace sorenta
