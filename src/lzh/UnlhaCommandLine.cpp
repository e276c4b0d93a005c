/*
 * Takes an archiver command line apart from front to back: each quoted path is cut off a shrinking
 * view, and what remains must be what the form allows next. Any mismatch gives nothing, so no
 * half-filled command gets out.
 */
#include "lzh/UnlhaCommandLine.h"

namespace sorenta::lzh {

namespace {

// Reads "TEXT" at the front of rest; the text without its quotes.
std::optional<std::string> TakeQuoted(std::string_view& rest)
{
    if (rest.size() < 2 || rest.front() != '"')
        return std::nullopt;
    const std::size_t close = rest.find('"', 1);
    // A close at index 1 means "", an empty path, refused here for both arguments.
    if (close == std::string_view::npos || close == 1)
        return std::nullopt;
    std::string text(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    return text;
}

}  // namespace

std::optional<UnlhaCommand> ParseUnlhaCommandLine(std::string_view commandLine)
{
    if (commandLine.size() < 2 || commandLine[1] != ' ' || (commandLine[0] != 'a' && commandLine[0] != 'e'))
        return std::nullopt;
    UnlhaCommand command;
    command.command = commandLine[0];
    std::string_view rest = commandLine.substr(2);
    std::optional<std::string> first = TakeQuoted(rest);
    if (!first || rest.empty() || rest.front() != ' ')
        return std::nullopt;
    rest.remove_prefix(1);
    std::optional<std::string> second = TakeQuoted(rest);
    if (!second || !rest.empty())
        return std::nullopt;
    // A view can carry NUL bytes, and a path used as a C string would end at one.
    if (first->find('\0') != std::string::npos || second->find('\0') != std::string::npos)
        return std::nullopt;
    command.archive = *first;

    if (command.command == 'a') {
        const std::size_t slash = second->rfind('/');
        if (slash == std::string::npos || slash + 1 == second->size())
            return std::nullopt;
        command.folder = slash == 0 ? "/" : second->substr(0, slash);
        command.pattern = second->substr(slash + 1);
    } else {
        command.folder = *second;
        while (command.folder.size() > 1 && command.folder.back() == '/')
            command.folder.pop_back();
    }
    return command;
}

}  // namespace sorenta::lzh
