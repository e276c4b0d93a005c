// The commands of getsorenta-cli: one row each, its handler in the file named for it.
#include "app/cli/CliCommand.h"
#include "app/cli/CommandHandlers.h"

#include <algorithm>
#include <array>

namespace sorenta::cli {

namespace {

// The array's length is deduced from the rows, so a new command needs only its row here and a
// handler declared in CommandHandlers.h. Each row spells out CliCommand because the deduction
// needs elements of one type. The fields go in the order name, usage, description, handler, and
// the first two are both string views, so swapping them would still compile. The row order is the
// order in which --help lists the commands.
constexpr std::array kCommands{
    CliCommand{"rewrite", "rewrite [--first] [IN [OUT]]", "時間帯ページを保存ページの一節に書き換える", RunRewrite},
    CliCommand{"address", "address REGION DATE HOUR", "時間帯ページのサイト上のアドレスを表示する", RunAddress},
    CliCommand{"pagename", "pagename REGION DATE [KIND]", "保存ページのファイル名を表示する", RunPageName},
    CliCommand{"ini", "ini get SECTION KEY [DEFAULT] | getint SECTION KEY DEFAULT | set SECTION KEY VALUE",
               "設定ファイルのキーを読み書きする", RunIni},
    CliCommand{"delete", "delete --all | --old | --until DATE",
               "保存ページを削除する（全部、昨日より前、DATE まで）", RunDelete},
    CliCommand{"media-export", "media-export DIR", "保存ページを DIR/Lumadata に書き出す（形式は check6 で決まる）",
               RunMediaExport},
    CliCommand{"media-import", "media-import DIR", "Lumadata フォルダ DIR から保存ページを読み込む", RunMediaImport},
    CliCommand{"unlha", "unlha COMMANDLINE", "アーカイバを実行する: a \"ARCHIVE\" \"FOLDER/*\" または e \"ARCHIVE\" \"FOLDER/\"",
               RunUnlha},
    CliCommand{"import", "import [--region N] [--today D]", "取込地域と選択中の地域の番組表を取込む",
               RunImport},
    CliCommand{"survey", "survey [--region N] [--today D]", "サイトにある最初と最後の日を調べる",
               RunSurvey},
    CliCommand{"search", "search TEXT [--region N] [--from DATE] [--to DATE]",
               "TEXT を含む保存ページのセルを表示する（なければ終了状態 1）", RunSearch},
    CliCommand{"regions", "regions", "地域の番号、名前、[Ken] のキー（サイトのコード）を一覧する", RunRegions},
    CliCommand{"programmes", "programmes [--region N] [--from DATE] [--to DATE] [--channel NAME] [--format tsv|json]",
               "保存ページの番組を開始時刻順に一覧する（なければ終了状態 1）", RunProgrammes},
    CliCommand{"rules",
               "rules list | add TEXT [--region N] [--channel NAME] [--days 月火...] [--between HH:MM-HH:MM] | "
               "remove N | check [--all]",
               "キーワード通知の条件と、その新しい番組を表示する（なければ終了状態 1）", RunRules},
    CliCommand{"now", "now [--region N] [--at \"yyyy/mm/dd HH:MM\"]",
               "各局の放送中の番組と次の番組を表示する（その日の番組表がなければ終了状態 1）", RunNow},
    CliCommand{"xmltv", "xmltv [--days N] [--offset N] [--region N]... [--output FILE] [--quiet]",
               "保存した番組を XMLTV で書き出す（グラバーとして動く。なければ終了状態 1）", RunXmltv},
    CliCommand{"ical", "ical TEXT [--region N] [--from DATE] [--to DATE] [--alarm MINUTES] [--output FILE]",
               "題名か説明に TEXT を含む番組を iCalendar で書き出す（なければ終了状態 1）", RunIcal},
};

}  // namespace

// The span points into the table, which has static storage, so callers may keep it for the whole
// run and must not free anything.
std::span<const CliCommand> CliCommands() { return kCommands; }

// Looks the name up by exact, case-sensitive comparison from the first row on: "ini" finds its
// row, while "INI" or "in" gives nullptr. If two rows shared a name, only the earlier one could be
// reached.
const CliCommand* FindCliCommand(std::string_view name)
{
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const CliCommand& command) { return command.name == name; });
    // Turns the iterator into a plain pointer to the row itself, not to a copy, so it stays valid
    // as long as the table. The end iterator must not be dereferenced, hence the check before it.
    return found == kCommands.end() ? nullptr : &*found;
}

}  // namespace sorenta::cli
