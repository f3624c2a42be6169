// libjpeg leaves a failed read by the error handler, which here jumps back. A jump skips C++ destructors, so what must
// be freed lives in `Reading`, outside the one function that can be jumped back to, and that function holds nothing
// that needs one.
#include "framework/files/JPEGFiles.h"

#include "framework/files/NewSurfaces.h"
#include "platform/Memory.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace skyvale {

namespace {

// A progressive file may repeat its scans without end, and each is a pass over the whole picture.
constexpr int MostScans = 1000;

struct Failure {
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
};

struct Reading {
    std::string_view Bytes;
    Surface Image;
};

[[noreturn]] void Fail(j_common_ptr jpeg) {
    char message[JMSG_LENGTH_MAX];
    jpeg->err->format_message(jpeg, message);
    SDL_SetError("The JPEG file is damaged: %s", message);
    std::longjmp(reinterpret_cast<Failure*>(jpeg->err)->Back, 1);
}

// Warnings, of data that is damaged but can still be drawn, are not errors; but data that ends before the picture
// does, at the end of the file or at a marker, is, as a few bytes could otherwise claim the largest picture.
void Warn(j_common_ptr jpeg, int level) {
    const int code = jpeg->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        SDL_SetError("The JPEG file is damaged: its data ends too soon");
        std::longjmp(reinterpret_cast<Failure*>(jpeg->err)->Back, 1);
    }
}

void CountScans(j_common_ptr jpeg) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(jpeg);
    if (decompress->input_scan_number > MostScans) {
        SDL_SetError("The JPEG file is damaged: it has more than %d scans", MostScans);
        std::longjmp(reinterpret_cast<Failure*>(jpeg->err)->Back, 1);
    }
}

bool Decode(jpeg_decompress_struct& jpeg, Failure& failure, jpeg_progress_mgr& progress, Reading& reading) {
    if (setjmp(failure.Back))
        return false;
    jpeg_create_decompress(&jpeg);
    jpeg.progress = &progress;
    jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(reading.Bytes.data()), reading.Bytes.size());
    jpeg_read_header(&jpeg, TRUE);
    // libjpeg's own tables, and for a progressive file its coefficients, are also held to the room that is left.
    jpeg.mem->max_memory_to_use = static_cast<long>(std::min<std::size_t>(platform::Memory::Room(), 1L << 30));
    const bool grey = jpeg.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // The size is the frame's as libjpeg read it, before it makes anything for the pixels.
    reading.Image =
        grey ? NewSurface(jpeg.image_width, jpeg.image_height, 8) : NewRGBSurface(jpeg.image_width, jpeg.image_height);
    if (!reading.Image)
        return false;
    SDL_Surface& image = *reading.Image;
    if (grey)
        for (int i = 0; i < 256; i++)
            image.format->palette->colors[i] = {Uint8(i), Uint8(i), Uint8(i), 0};
    jpeg_start_decompress(&jpeg);
    if (static_cast<int>(jpeg.output_width) != image.w || static_cast<int>(jpeg.output_height) != image.h ||
        jpeg.output_components != (grey   ? 1
                                   : cmyk ? 4
                                          : 3)) {
        SDL_SetError("The JPEG file is damaged");
        return false;
    }
    JSAMPLE rowOfCMYK[4 * MaxSurfaceWidth];
    while (jpeg.output_scanline < jpeg.output_height) {
        auto* row = static_cast<JSAMPLE*>(image.pixels) + std::size_t{image.pitch} * jpeg.output_scanline;
        JSAMPROW into = cmyk ? rowOfCMYK : row;
        if (jpeg_read_scanlines(&jpeg, &into, 1) != 1)
            break;
        // Adobe's files, which are most, keep the four inks inverted.
        if (cmyk)
            for (int x = 0; x < image.w; x++) {
                const unsigned k = rowOfCMYK[4 * x + 3];
                for (int c = 0; c < 3; c++)
                    row[3 * x + c] = static_cast<JSAMPLE>(rowOfCMYK[4 * x + c] * k / 255);
            }
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

} // namespace

Surface DecodeJPEG(std::string_view bytes) {
    jpeg_decompress_struct jpeg{};
    Failure failure{};
    jpeg.err = jpeg_std_error(&failure.Manager);
    failure.Manager.error_exit = Fail;
    failure.Manager.emit_message = Warn;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = CountScans;
    Reading reading{bytes, nullptr};
    const bool decoded = Decode(jpeg, failure, progress, reading);
    jpeg_destroy_decompress(&jpeg);
    return decoded ? std::move(reading.Image) : nullptr;
}

} // namespace skyvale
