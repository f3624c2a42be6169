// SDL_image's own GIF decoder follows a damaged table of codes round in a circle for ever, and only decoding finds
// such a table, so giflib decodes. It reads what SDL_image read: the first picture, with the transparent colour of the
// last control block before it, and as much of it as the file holds.
#include "framework/files/GIFFiles.h"

#include "framework/files/NewSurfaces.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <vector>

namespace skyvale {

namespace {

void Close(GifFileType* file) {
    DGifCloseFile(file, nullptr);
}
using GIF = Owned<GifFileType, Close>;

int ReadBytes(GifFileType* file, GifByteType* area, int size) {
    auto& rest = *static_cast<std::string_view*>(file->UserData);
    const std::size_t count = std::min<std::size_t>(size, rest.size());
    std::memcpy(area, rest.data(), count);
    rest.remove_prefix(count);
    return static_cast<int>(count);
}

Surface Damaged() {
    SDL_SetError("The GIF file is damaged");
    return nullptr;
}

// The rows of an interlaced picture come in four passes: every eighth from 0, every eighth from 4, every fourth from
// 2, then every second from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); pass++)
        for (int y = interlaced ? starts[pass] : 0; y < height; y += interlaced ? steps[pass] : 1)
            rows.push_back(y);
    return rows;
}

Surface ReadPicture(GifFileType& file, int transparent) {
    if (DGifGetImageDesc(&file) == GIF_ERROR)
        return Damaged();
    const GifImageDesc& picture = file.Image;
    if (!FitsRGBASurface(picture.Width, picture.Height))
        return Damaged();
    Surface image = NewSurface(picture.Width, picture.Height, 8);
    if (!image)
        return nullptr;
    // A palette of 8 bits has room for 256 colours, and those that the file does not give are black.
    if (const ColorMapObject* colors = picture.ColorMap ? picture.ColorMap : file.SColorMap)
        for (int i = 0; i < colors->ColorCount; i++)
            image->format->palette->colors[i] = {colors->Colors[i].Red, colors->Colors[i].Green, colors->Colors[i].Blue,
                                                 0};
    if (transparent >= 0)
        SDL_SetColorKey(image.get(), SDL_SRCCOLORKEY, transparent);
    for (const int y : RowOrder(picture.Height, picture.Interlace))
        if (DGifGetLine(&file, static_cast<GifPixelType*>(image->pixels) + std::size_t{image->pitch} * y,
                        picture.Width) == GIF_ERROR)
            break; // The rest stays at the first colour.
    return image;
}

} // namespace

Surface DecodeGIF(std::string_view bytes) {
    const GIF file(DGifOpen(&bytes, ReadBytes, nullptr));
    if (!file)
        return Damaged();
    int transparent = -1;
    for (GifRecordType record;
         DGifGetRecordType(file.get(), &record) != GIF_ERROR && record != TERMINATE_RECORD_TYPE;) {
        if (record == IMAGE_DESC_RECORD_TYPE)
            return ReadPicture(*file, transparent);
        if (record != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(file.get(), &code, &block) == GIF_ERROR)
            break;
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
        while (block)
            if (DGifGetExtensionNext(file.get(), &block) == GIF_ERROR)
                return Damaged();
    }
    return Damaged();
}

} // namespace skyvale
