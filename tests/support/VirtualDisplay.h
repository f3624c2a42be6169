// A screen, keyboard and mouse of the test's own, on which it and the programs that it starts open their windows.
#pragma once

#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <iterator>
#include <sstream>

class VirtualDisplay {
public:
    static constexpr int Width = 1024, Height = 768;

    // A lasting server does not reset itself when its last client leaves, so that the tools of a test, which come and
    // go, are never turned away while it resets. A server does that unless it is told otherwise.
    enum Kind { Lasting, Resetting };

    explicit VirtualDisplay(Kind kind = Lasting) : server_(ServerCommand(kind)) {
        // The server picks a free number and prints it once it takes connections.
        const std::optional<std::string> number = server_.ReadLine();
        if (!number)
            throw std::runtime_error("Cannot start Xvfb");
        setenv("DISPLAY", (":" + *number).c_str(), true);
        unsetenv("SDL_VIDEODRIVER");
    }
    ~VirtualDisplay() { unsetenv("DISPLAY"); }

    // Waits for the window with that caption and gives it the keyboard and the mouse pointer.
    void Focus(const std::string& caption) {
        window_ = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + caption + "$"});
        Xdotool({"windowfocus", "--sync", window_});
        MoveMouse(0, 0);
    }

    // To a point of the focused window.
    void MoveMouse(int x, int y) { Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)}); }

    // Runs commands of xdotool such as "keydown Left click 1", and gives the first line that they print.
    std::string Send(const std::string& commands) {
        std::istringstream words(commands);
        return Xdotool({std::istream_iterator<std::string>(words), {}});
    }

private:
    static std::vector<std::string> ServerCommand(Kind kind) {
        std::vector<std::string> command{
            "Xvfb", "-displayfd", "1", "-nolisten",
            "tcp",  "-screen",    "0", std::to_string(Width) + "x" + std::to_string(Height) + "x24"};
        if (kind == Lasting)
            command.push_back("-noreset");
        return command;
    }

    static std::string Xdotool(std::vector<std::string> arguments) {
        const std::string command = arguments.at(0);
        arguments.insert(arguments.begin(), {"timeout", "60", "xdotool"});
        ChildProcess xdotool(arguments);
        const std::string answer = xdotool.ReadLine().value_or("");
        if (xdotool.Wait() != 0)
            throw std::runtime_error("xdotool " + command + " failed");
        return answer;
    }

    ChildProcess server_;
    std::string window_;
};
