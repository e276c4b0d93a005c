/*
 * Carries the cause of a failed write to the user's message; only a full disk or quota adds a
 * line.
 */
#include "files/WriteFailure.h"

#include <cerrno>

namespace sorenta {

bool WriteFailure::NoSpace() const { return error == ENOSPC || error == EDQUOT; }

void KeepFirst(WriteFailure& kept, const WriteFailure& failure)
{
    // A later failure never displaces the one kept, and an empty one changes nothing.
    if (!kept && failure)
        kept = failure;
}

std::string WriteFailureLine(const WriteFailure& failure)
{
    if (!failure)
        return {};
    if (!failure.NoSpace())
        return {};
    return "フォルダ「" + failure.folder.string() + "」のディスクがいっぱいで、書き込めませんでした。";
}

std::string WithWriteFailureLine(std::string message, const WriteFailure& failure)
{
    if (const std::string line = WriteFailureLine(failure); !line.empty())
        message += "\r\n" + line;
    return message;
}

}  // namespace sorenta
