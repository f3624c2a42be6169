// The two libraries that come with the language.
#pragma once

#include "engine/binding/Library.h"

namespace velkarn {

// length, format, time
class TVelkarnLibStd final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return "core.std"; }

private:
    void InitializeLibrary() override;
};

// printf, readfloat, readint, readstr
class TVelkarnLibStdIO final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return "core.std.io"; }

private:
    void InitializeLibrary() override;
};

} // namespace velkarn
