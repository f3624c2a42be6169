#pragma once

#include <iostream>
#include <sstream>

// While it lives, this process's console reads the given text and writes into the object.
class CapturedConsole {
public:
    explicit CapturedConsole(const std::string& input = "") : input_(input) {}
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;
    ~CapturedConsole() {
        std::cin.rdbuf(realInput_);
        std::cout.rdbuf(realOutput_);
    }

    std::string Output() const { return output_.str(); }

private:
    std::stringbuf input_;
    std::stringbuf output_;
    std::streambuf* realInput_ = std::cin.rdbuf(&input_);
    std::streambuf* realOutput_ = std::cout.rdbuf(&output_);
};
