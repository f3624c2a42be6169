#include "framework/SDLTextures.h"

#include "framework/Surfaces.h"
#include "platform/Memory.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace skyvale {

namespace {

// All that decides what a texture looks like. The pixels belong to the texture's surface.
struct Picture {
    int Width, Height;
    bool Mipmaps;
    std::string_view Pixels;

    auto operator<=>(const Picture&) const = default;
};

Picture PictureOf(const SDL_Surface& rgba, bool mipmaps) {
    const std::size_t size = static_cast<std::size_t>(rgba.pitch) * rgba.h;
    return {rgba.w, rgba.h, mipmaps, {static_cast<const char*>(rgba.pixels), size}};
}

// Every texture in existence.
std::map<Picture, std::weak_ptr<TextureImage>> liveTextures;

// The length nearest to `side` that the driver takes.
int SupportedSide(int side) {
    GLint longest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &longest);
    return std::min<int>(IsNPOTSupported() ? side : std::bit_ceil<unsigned>(side), longest);
}

// Fills the bound texture.
void Upload(const Picture& picture) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, picture.Mipmaps);

    // A size that the driver refuses would draw white. Texture coordinates are relative, so any other size will do.
    const int width = SupportedSide(picture.Width);
    const int height = SupportedSide(picture.Height);
    const char* pixels = picture.Pixels.data();
    std::vector<char> resized;
    if (width != picture.Width || height != picture.Height) {
        resized.resize(std::size_t{4} * width * height);
        gluScaleImage(GL_RGBA, picture.Width, picture.Height, GL_UNSIGNED_BYTE, pixels, width, height, GL_UNSIGNED_BYTE,
                      resized.data());
        pixels = resized.data();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

} // namespace

class TextureImage {
public:
    TextureImage(Surface rgba, bool mipmaps) : rgba_(std::move(rgba)), picture_(PictureOf(*rgba_, mipmaps)) {
        // The driver's copy is left to the driver, as a graphics card keeps it in its own memory.
        kept_.Set(picture_.Pixels.size());
    }
    ~TextureImage() {
        Unload();
        liveTextures.erase(picture_);
    }

    void Bind() {
        const bool loaded = name_ != 0;
        if (!loaded)
            glGenTextures(1, &name_);
        glBindTexture(GL_TEXTURE_2D, name_);
        if (!loaded)
            Upload(picture_);
    }

    const Picture& Key() const { return picture_; }

    void Unload() {
        if (name_ != 0)
            glDeleteTextures(1, &name_);
        name_ = 0;
    }

private:
    Surface rgba_;
    Picture picture_;
    platform::MemoryClaim kept_;
    GLuint name_ = 0; // 0 while the driver does not have it.
};

Texture SurfaceToTexture(SDL_Surface* surface, bool mipmaps) {
    if (!surface)
        return nullptr;
    Surface rgba = CopyAsRGBA(*surface);
    if (!rgba)
        return nullptr;
    const auto found = liveTextures.find(PictureOf(*rgba, mipmaps));
    if (found != liveTextures.end())
        return found->second.lock();
    // Counted before it is listed, so that a texture that does not fit leaves no entry behind.
    Texture texture = std::make_shared<TextureImage>(std::move(rgba), mipmaps);
    liveTextures.emplace(texture->Key(), texture);
    return texture;
}

bool LoadTextureFromSurface(SDL_Surface* surface, Texture& texture) {
    if (surface)
        texture = SurfaceToTexture(surface, false);
    return surface != nullptr;
}

void BindTexture(const Texture& texture) {
    texture->Bind();
}

void UnloadTextures() {
    for (const auto& [picture, texture] : liveTextures)
        texture.lock()->Unload();
}

bool IsNPOTSupported() {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_texture_non_power_of_two");
}

} // namespace skyvale
