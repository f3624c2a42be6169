// Another program, found on the PATH. It ends with the object at the latest, and also when the test crashes.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> command) {
        std::vector<char*> arguments;
        for (std::string& word : command)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);

        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0 || (id_ = fork()) < 0)
            throw std::runtime_error("Cannot start " + command[0]);
        if (id_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(ends[1], STDOUT_FILENO);
            execvp(arguments[0], arguments.data());
            _exit(127);
        }
        close(ends[1]);
        output_ = ends[0];
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        Signal(SIGTERM);
        close(output_);
        Wait();
    }

    // The next line of its standard output without the line feed; nothing at the end of the output.
    std::optional<std::string> ReadLine() {
        std::string line;
        for (char character; read(output_, &character, 1) == 1; line += character)
            if (character == '\n')
                return line;
        return line.empty() ? std::nullopt : std::optional(line);
    }

    void Signal(int signal) {
        if (!exitCode_)
            kill(id_, signal);
    }

    // Its exit code, or 128 plus the number of the signal that ended it.
    int Wait() {
        if (!exitCode_) {
            int status = 0;
            waitpid(id_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *exitCode_;
    }

private:
    pid_t id_ = -1;
    int output_ = -1;
    std::optional<int> exitCode_;
};
