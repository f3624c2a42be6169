#pragma once

#include <string>
#include <string_view>

namespace velkarn {

// The contents of a zlib stream. One that is damaged, cut short or absurdly large fails as a corrupted file.
std::string Inflate(std::string_view compressed);

} // namespace velkarn
