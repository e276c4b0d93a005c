#pragma once

// A run of the command-line tool that stops itself (SIGSTOP) at its first temporary file, through the
// tool's test hook, and is killed when the object goes:
//   StoppedRun run({"--home", home, "ini", "set", "Past", "left", "1"}, errorFile);
//   run.Stopped()  // true once it has stopped there; false when it ended without a temporary
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sorenta {

// A run of the command-line tool that the test hook stops at its first temporary file.
class StoppedRun {
public:
    StoppedRun(const std::vector<std::string>& arguments, const std::filesystem::path& errorFile)
    {
        std::vector<std::string> environment{"GETSORENTA_TEST_STOP_AT_TEMPORARY=1"};
        for (char** variable = environ; *variable != nullptr; ++variable)
            environment.emplace_back(*variable);
        const std::string program = std::string(GETSORENTA_BIN_DIR) + "/getsorenta-cli";
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, Pointers(argv).data(),
                                        Pointers(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status))
            stopped_ = true;
        else
            pid_ = -1;  // it ended without making a temporary file
    }

    ~StoppedRun() { Kill(); }
    StoppedRun(const StoppedRun&) = delete;
    StoppedRun& operator=(const StoppedRun&) = delete;

    bool Stopped() const { return stopped_; }
    pid_t Pid() const { return pid_; }

    void Kill()
    {
        if (pid_ < 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    pid_t pid_ = -1;
    bool stopped_ = false;
};

}  // namespace sorenta
