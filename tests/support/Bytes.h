// Numbers in binary files, low byte first.
#pragma once

#include <cstdint>
#include <string>

// The unsigned cast stops bytes above 127 from spreading their sign; at() throws past the end.
inline std::uint32_t NumberAt(const std::string& bytes, std::size_t offset, int size) {
    std::uint32_t number = 0;
    for (int i = 0; i < size; i++)
        number |= std::uint32_t{static_cast<std::uint8_t>(bytes.at(offset + i))} << 8 * i;
    return number;
}

// Keeps only the low bytes: -2 in two bytes becomes FE FF.
inline std::string BytesOf(std::uint32_t number, int size) {
    std::string bytes;
    for (int i = 0; i < size; i++)
        bytes += static_cast<char>(number >> 8 * i);
    return bytes;
}
