#include "tests/fuzz/ChildRun.h"

#include "tests/fuzz/FuzzEngine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// There only in a sanitized build.
extern "C" [[gnu::weak]] void __sanitizer_set_death_callback(void (*callback)());
extern "C" [[gnu::weak]] int __lsan_do_recoverable_leak_check();

namespace velkarn {
namespace {

constexpr int WorkFailed = 99;
constexpr int WorkLeaked = 98;

// Each check says that the threads of the parent cannot be stopped, since they are not there. So it runs quietly, and
// again for the report if it finds something.
bool Leaks() {
    if (!__lsan_do_recoverable_leak_check)
        return false;
    const int errors = dup(STDERR_FILENO);
    const int nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, STDERR_FILENO);
    close(nothing);
    const bool leaks = __lsan_do_recoverable_leak_check();
    dup2(errors, STDERR_FILENO);
    close(errors);
    return leaks && __lsan_do_recoverable_leak_check();
}

[[noreturn]] void BeTheChild(const std::function<void()>& work) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    // The fuzzer's handlers would record the input from here too, and report statistics that mean nothing. A
    // sanitizer still reports, and the parent records the input.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(nullptr);
    for (const int signal : {SIGABRT, SIGILL, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ})
        std::signal(signal, SIG_DFL);
    try {
        work();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        _exit(WorkFailed);
    } catch (...) {
        _exit(WorkFailed);
    }
    // LeakSanitizer looks at the end of a process, which _exit skips.
    if (Leaks())
        _exit(WorkLeaked);
    _exit(0);
}

// True if it ended before the time was up.
bool AwaitEnd(pid_t child, std::chrono::milliseconds limit) {
    const int end = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    Require(end >= 0, "the child process can be watched");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int ready;
    do {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watch{end, POLLIN, 0};
        ready = poll(&watch, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR); // the fuzzer's own alarm
    close(end);
    return ready > 0;
}

} // namespace

bool RunInChild(const std::function<void()>& work, std::chrono::milliseconds limit) {
    const pid_t child = fork();
    Require(child >= 0, "a child process can be started");
    if (child == 0)
        BeTheChild(work);

    const bool ended = AwaitEnd(child, limit);
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        Require(errno == EINTR, "the child process can be waited for");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (!ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return false;
    const std::string how = WIFSIGNALED(status) ? std::string("was ended by ") + strsignal(WTERMSIG(status))
                            : WEXITSTATUS(status) == WorkFailed ? "threw"
                            : WEXITSTATUS(status) == WorkLeaked ? "leaked memory"
                                                                : "exited with " + std::to_string(WEXITSTATUS(status));
    throw std::logic_error("The child process that ran the input " + how + ".");
}

} // namespace velkarn
