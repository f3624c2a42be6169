// OpenGL textures made of SDL surfaces. Equal pictures share one texture, so that a crowd of sprites is drawn in one
// go, and a texture keeps its picture, so that it outlives any OpenGL context.
#pragma once

#include <SDL.h>
#include <memory>

namespace skyvale {

class TextureImage;
using Texture = std::shared_ptr<TextureImage>;

// The surface's picture as it is now; null for a null surface, and when SDL makes no copy of it. A new texture counts
// the picture that it keeps against the bound of the memory, and throws std::bad_alloc past it.
Texture SurfaceToTexture(SDL_Surface* surface, bool mipmaps);

// The same without mipmaps. For a null surface it answers false and leaves `texture` alone.
bool LoadTextureFromSurface(SDL_Surface* surface, Texture& texture);

// Makes it the current texture, and hands it to the driver first where that is still to do.
void BindTexture(const Texture& texture);

// Takes every texture back from the driver. To be called before the context may go.
void UnloadTextures();

// Whether the driver takes textures whose sides are not powers of two.
bool IsNPOTSupported();

} // namespace skyvale
