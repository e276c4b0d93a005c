/*
 * Makes a whole-file write out of one AtomicFileWriter's open, append and commit.
 */
#include "files/AtomicFile.h"

namespace sorenta {

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, FileSync sync,
                         WriteFailure* failure)
{
    AtomicFileWriter writer(target, sync);
    if (writer.IsOpen() && writer.Append(bytes) && writer.Commit())
        return true;
    if (failure != nullptr)
        KeepFirst(*failure, writer.Failure());
    // After a failed Append, the writer's destructor unlinks the temporary on return.
    return false;
}

}  // namespace sorenta
