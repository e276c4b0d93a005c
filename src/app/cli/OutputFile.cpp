/*
 * Passes a document piece by piece to standard output or to a replacement file, telling the
 * producer after each piece whether it was written.
 */
#include "app/cli/OutputFile.h"

#include "files/FileLayer.h"

#include <ostream>

namespace sorenta::cli {

bool WriteCommandOutput(CliContext& context, const std::optional<std::string>& file,
                        const std::function<bool(const std::function<bool(std::string_view)>&)>& produce)
{
    if (!file) {
        const bool written = produce([&](std::string_view piece) {
            context.out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            return static_cast<bool>(context.out);
        });
        // Buffered output may fail only when flushed, so the stream is tested again afterwards.
        context.out.flush();
        return written && context.out;
    }
    ReplacingFile replacing(std::filesystem::absolute(*file), FileSync::kFile, ReplacedPermissions::kKeepTarget);
    if (!replacing.IsOpen())
        return false;
    // A producer that reports failure leaves the target untouched, as only Commit replaces it.
    if (!produce([&](std::string_view piece) { return replacing.Append(piece); })) {
        replacing.Discard();
        return false;
    }
    return replacing.Commit();
}

}  // namespace sorenta::cli
