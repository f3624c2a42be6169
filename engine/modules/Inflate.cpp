/*
 * Unpacks a zlib stream block by block into a string, with a cap on the size of the output.
 */
#include "engine/modules/Inflate.h"

#include "engine/values/Bytes.h"

#include <array>
#include <memory>
#define ZLIB_CONST
#include <zlib.h>

namespace velkarn {

std::string Inflate(std::string_view compressed) {
    constexpr size_t MaxSize = 32 << 20; // A hundred thousand lines of source compile to less.

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::bad_alloc();
    // Frees zlib's internal state on every way out, exceptions included; the stream itself is a
    // local.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<const Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());

    std::string bytes;
    std::array<char, 16384> block;
    for (int status = Z_OK; status != Z_STREAM_END;) {
        stream.next_out = reinterpret_cast<Bytef*>(block.data());
        stream.avail_out = block.size();
        status = inflate(&stream, Z_NO_FLUSH);
        // Input that ends early makes inflate report a lack of progress, which is neither accepted
        // status, so the loop cannot spin. The size is tested before the block is appended.
        if ((status != Z_OK && status != Z_STREAM_END) || stream.total_out > MaxSize)
            FailCorruptedFile();
        bytes.append(block.data(), block.size() - stream.avail_out);
    }
    return bytes;
}

} // namespace velkarn
