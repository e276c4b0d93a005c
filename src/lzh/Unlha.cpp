#include "lzh/Unlha.h"

#include "lzh/AddToArchive.h"
#include "lzh/ExtractArchive.h"
#include "lzh/UnlhaCommandLine.h"

#include <cstring>
#include <exception>

namespace sorenta {

namespace {

// Copies the report, cut so that no UTF-8 character is split, and ends it with NUL.
void WriteReport(const std::string& report, char* buffer, std::uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    std::size_t length = std::min<std::size_t>(report.size(), size - 1);
    if (length < report.size())
        while (length > 0 && (static_cast<unsigned char>(report[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, report.data(), length);
    buffer[length] = '\0';
}

lzh::ArchiveResult RunCommandLine(const char* commandLine)
{
    if (commandLine == nullptr)
        return {lzh::kArchiveBadCommand, "no command line"};
    const std::optional<lzh::UnlhaCommand> command = lzh::ParseUnlhaCommandLine(commandLine);
    if (!command)
        return {lzh::kArchiveBadCommand, std::string("command line not understood: ") + commandLine};
    if (command->command == 'a')
        return lzh::AddToArchive(command->archive, command->folder, command->pattern);
    return lzh::ExtractArchive(command->archive, command->folder);
}

// Runs the archiver step, turning an exception (a file system error, memory) into a failed result.
template <typename Step>
lzh::ArchiveResult Guarded(const Step& step)
{
    try {
        return step();
    } catch (const std::exception& error) {
        return {lzh::kArchiveCannotOpen, error.what()};
    }
}

}  // namespace

std::int32_t Unlha(void* /*owner*/, const char* commandLine, char* outputBuffer, std::uint32_t bufferSize)
{
    const lzh::ArchiveResult result = Guarded([&] { return RunCommandLine(commandLine); });
    WriteReport(result.report, outputBuffer, bufferSize);
    return result.code;
}

lzh::ArchiveResult RunArchiver(const std::filesystem::path& archive, const std::filesystem::path& folder,
                               ArchiveOperation operation)
{
    return Guarded([&] {
        if (operation == ArchiveOperation::kAddFolder)
            return lzh::AddToArchive(archive, folder, "*");
        return lzh::ExtractArchive(archive, folder);
    });
}

bool ArchiverAvailable()
{
    // The encoder is part of this program and the reader library is linked in at build time.
    return true;
}

}  // namespace sorenta
