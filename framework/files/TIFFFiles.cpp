// SDL_image asks SDL for a surface of whatever size a TIFF file gives, and SDL's sum of its bytes overflows; libtiff
// tells the size first here, and keeps its complaints about odd files to itself.
#include "framework/files/TIFFFiles.h"

#include "framework/files/NewSurfaces.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tiffio.h>

namespace skyvale {

namespace {

// What libtiff is given in place of a file. Offset never passes the end of Bytes, so the
// subtraction in ReadBytes cannot wrap.
struct Reading {
    std::string_view Bytes;
    toff_t Offset = 0;
};

tsize_t ReadBytes(thandle_t handle, tdata_t area, tsize_t size) {
    Reading& reading = *static_cast<Reading*>(handle);
    const std::size_t count = std::min<std::size_t>(size, reading.Bytes.size() - reading.Offset);
    std::memcpy(area, reading.Bytes.data() + reading.Offset, count);
    reading.Offset += count;
    return static_cast<tsize_t>(count);
}

tsize_t WriteNothing(thandle_t, tdata_t, tsize_t) {
    return -1;
}

// toff_t is unsigned, so a sum that wraps comes out below base and is refused, as is a target past
// the end. The end itself is allowed, and a refused seek leaves Offset alone.
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    Reading& reading = *static_cast<Reading*>(handle);
    const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? reading.Offset : reading.Bytes.size();
    const toff_t target = base + offset;
    if (target < base || target > reading.Bytes.size())
        return static_cast<toff_t>(-1);
    return reading.Offset = target;
}

int Close(thandle_t) {
    return 0;
}

int MapNothing(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void UnmapNothing(thandle_t, tdata_t, toff_t) {}

toff_t Size(thandle_t handle) {
    return static_cast<Reading*>(handle)->Bytes.size();
}

// Longer messages are cut to 255 characters. The text goes to SDL as an argument, so a percent
// sign in it is not taken for a format.
void Complain(const char*, const char* format, va_list arguments) {
    char message[256];
    std::vsnprintf(message, sizeof message, format, arguments);
    SDL_SetError("The TIFF file is damaged: %s", message);
}

void Ignore(const char*, const char*, va_list) {}

void CloseTIFF(TIFF* file) {
    TIFFClose(file);
}

} // namespace

Surface DecodeTIFF(std::string_view bytes) {
    // libtiff's handlers are global: they stay set after this call and serve other uses of libtiff
    // in the process.
    TIFFSetErrorHandler(Complain);
    TIFFSetWarningHandler(Ignore);
    // Declared before file, so that it outlives the handle, which may use it until TIFFClose is
    // done.
    Reading reading{bytes};
    const Owned<TIFF, CloseTIFF> file(
        TIFFClientOpen("image", "rm", &reading, ReadBytes, WriteNothing, Seek, Close, Size, MapNothing, UnmapNothing));
    std::uint32_t width = 0, height = 0;
    if (!file || !TIFFGetField(file.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(file.get(), TIFFTAG_IMAGELENGTH, &height))
        return nullptr;
    if (!FitsRGBASurface(width, height)) {
        SDL_SetError("The TIFF file is damaged");
        return nullptr;
    }
    // libtiff hands out pixels as words with R in the lowest byte.
    Surface image = NewRGBASurface(width, height);
    // The words are written row after row without gaps, so the pitch must be four times the width.
    // The last 0 lets decoding go on past errors in the data rather than stop at the first.
    if (!image || !TIFFReadRGBAImageOriented(file.get(), width, height, static_cast<std::uint32_t*>(image->pixels),
                                             ORIENTATION_TOPLEFT, 0))
        return nullptr;
    return image;
}

} // namespace skyvale
