// The base of the framework objects that can name themselves in the log.
#pragma once

#include <cstdint>
#include <string>

namespace skyvale {

class TsvObject {
public:
    TsvObject() = default;
    TsvObject(const TsvObject&) = delete;
    TsvObject& operator=(const TsvObject&) = delete;
    virtual ~TsvObject() = default;

    // The class name and the object's address: "TsvSprite94823411".
    std::string GetUniqueID() const { return ClassName() + std::to_string(reinterpret_cast<std::uintptr_t>(this)); }

private:
    virtual const char* ClassName() const = 0;
};

} // namespace skyvale
