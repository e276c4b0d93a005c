#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace sorenta {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& argument)
{
    std::string quoted = "'";
    for (char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs an executable (a path, or a name looked up on PATH), with optional standard input and
// environment variables ("NAME=value") added to the test's own, and collects its output.
inline ProcessResult RunExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                                   const std::string& input = {}, const std::vector<std::string>& environment = {})
{
    TempFolder scratch;
    WriteFileBytes(scratch / "in", input);
    std::string command;
    for (const std::string& variable : environment)
        command += variable.substr(0, variable.find('=') + 1) + ShellQuote(variable.substr(variable.find('=') + 1)) + " ";
    command += ShellQuote(executable);
    for (const std::string& argument : arguments)
        command += " " + ShellQuote(argument);
    command += " <" + ShellQuote((scratch / "in").string()) + " >" + ShellQuote((scratch / "out").string()) + " 2>"
        + ShellQuote((scratch / "err").string());
    const int raw = std::system(command.c_str());
    ProcessResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFileBytes(scratch / "out");
    result.err = ReadFileBytes(scratch / "err");
    return result;
}

// Runs a program of the build's bin folder.
inline ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& input = {}, const std::vector<std::string>& environment = {})
{
    return RunExecutable(std::string(GETSORENTA_BIN_DIR) + "/" + program, arguments, input, environment);
}

}  // namespace sorenta
