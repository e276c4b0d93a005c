// rewrite: a slot page cut into the section a stored page holds, as the import writes it.
#include "app/cli/CommandHandlers.h"
#include "import/RewriteSlotPage.h"
#include "files/AtomicFile.h"

#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

namespace sorenta::cli {

int RunRewrite(CliContext& context, const Arguments& arguments)
{
    bool firstSlot = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (argument == "--first")
            firstSlot = true;
        else if (argument.starts_with("--"))
            throw UsageError("rewrite: 不明なオプションです: " + argument);
        else
            files.push_back(argument);
    }
    if (files.size() > 2)
        throw UsageError("rewrite に指定できるのは IN と OUT までです");

    std::string page;
    if (files.empty() || files[0] == "-") {
        page.assign(std::istreambuf_iterator<char>(context.in), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(files[0], std::ios::binary);
        if (!in) {
            context.err << "rewrite: " << files[0] << " を読み込めません\n";
            return 1;
        }
        page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const RewrittenSlot slot = RewriteSlotPage(page, firstSlot);
    // "-" stands for standard output as OUT, as it stands for standard input as IN.
    if (files.size() == 2 && files[1] != "-") {
        // Replaced whole or not at all: a failed write never leaves half a section behind.
        if (!WriteFileAtomically(files[1], slot.section, FileSync::kFile)) {
            context.err << "rewrite: " << files[1] << " に書き込めません\n";
            return 1;
        }
    } else if (!context.out.write(slot.section.data(), static_cast<std::streamsize>(slot.section.size()))
               || !context.out.flush()) {
        context.err << "rewrite: 書き換えた一節を書き出せません\n";
        return 1;
    }
    for (const std::string& path : slot.imagePaths)
        context.err << path << "\n";
    return 0;
}

}  // namespace sorenta::cli
