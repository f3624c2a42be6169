// Another program, found on the PATH. It ends with the object at the latest, and also when the test crashes.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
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

    // Kills it with SIGKILL once it has more than that in memory, as the system of a small machine would. A program
    // that runs away then cannot take the memory of the machine that runs the test.
    void KillAbove(size_t residentBytes) {
        watcher_ = std::jthread([this, residentBytes](std::stop_token stop) {
            const size_t pageSize = sysconf(_SC_PAGESIZE);
            for (size_t size = 0, pages = 0; !stop.stop_requested(); std::this_thread::sleep_for(Interval)) {
                std::ifstream("/proc/" + std::to_string(id_) + "/statm") >> size >> pages;
                if (pages * pageSize > residentBytes)
                    kill(id_, SIGKILL);
            }
        });
    }

    // Its exit code, or 128 plus the number of the signal that ended it.
    int Wait() {
        if (!exitCode_) {
            watcher_ = {}; // Its number may be another's once it is waited for.
            int status = 0;
            waitpid(id_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *exitCode_;
    }

private:
    static constexpr std::chrono::milliseconds Interval{5};

    pid_t id_ = -1;
    int output_ = -1;
    std::optional<int> exitCode_;
    std::jthread watcher_;
};
