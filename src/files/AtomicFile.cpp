#include "files/AtomicFile.h"

namespace sorenta {

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, FileSync sync)
{
    AtomicFileWriter writer(target, sync);
    return writer.IsOpen() && writer.Append(bytes) && writer.Commit();
}

}  // namespace sorenta
