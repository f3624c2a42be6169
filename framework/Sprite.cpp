/*
 * Keeps an image as a surface in memory and draws a clipped part of it as a textured quad. The
 * surface is the master copy: a new image or colour key drops the texture, and the next drawing
 * makes it again from the surface. Position, rotation, scale and tint are applied only at drawing,
 * so changing them needs no new texture.
 */
#include "framework/Sprite.h"

#include "framework/Assets.h"
#include "framework/Input.h"
#include "framework/Logger.h"
#include "framework/Quads.h"
#include "framework/Window.h"
#include "framework/files/ImageFiles.h"

#include <cmath>
#include <limits>

namespace skyvale {

namespace {

// The lowest number has no negative; its neighbour is the same once it is a float.
int Negated(int value) {
    return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value;
}

} // namespace

bool TsvSprite::LoadFromFile(const std::string& fileName) {
    return LoadFromFileClipped(fileName, MakeRect(0, 0, -1, -1));
}

bool TsvSprite::LoadFromFileClipped(const std::string& fileName, TsvRect clip) {
    // After a failed load `fileIsLoaded_` is false, so the same name is tried again although an
    // earlier image may still be held.
    if (fileIsLoaded_ && fileName == fileName_)
        return false;
    Surface image = LoadAsset(fileName, LoadSurface);
    std::string name = Excerpt(fileName);
    // Claimed before the other members change, so that a throw here leaves name, image and texture
    // as they were. When loading failed, the claim covers the earlier image, which stays.
    kept_.Set(name.capacity() + PixelBytes(image ? image.get() : image_.get()));
    fileName_ = std::move(name);
    fileIsLoaded_ = image != nullptr;
    if (!image)
        return false;
    image_ = std::move(image);
    texture_.reset();
    ClipImage({clip.X, clip.Y, clip.W > 0 ? clip.W : image_->w, clip.H > 0 ? clip.H : image_->h});
    return true;
}

void TsvSprite::SetTransparencyColor(TsvColor color) {
    if (image_)
        SetColorKey(SDL_MapRGB(image_->format, color.R, color.G, color.B));
}

void TsvSprite::SetTransparencyPoint(TsvPoint point) {
    if (!image_)
        return;
    if (point.X >= 0 && point.X < image_->w && point.Y >= 0 && point.Y < image_->h)
        SetColorKey(GetSurfacePixel(*image_, point.X, point.Y));
    else
        LogError("The transparency point (" + std::to_string(point.X) + ", " + std::to_string(point.Y) +
                 ") is outside the image " + fileName_);
}

void TsvSprite::SetColorKey(std::uint32_t pixel) {
    SDL_SetColorKey(image_.get(), SDL_SRCCOLORKEY, pixel);
    texture_.reset();
}

void TsvSprite::CreateTexture() {
    // The quads drawn so far may hold the texture that this one replaces, which can then go first.
    if (TsvWindow* window = ActiveWindow())
        window->Quads.Flush();
    LoadTextureFromSurface(image_.get(), texture_);
}

void TsvSprite::Draw() {
    if (!image_) {
        LogError(GetUniqueID() + " @ Filename: " + fileName_ + " is Null");
        return;
    }
    if (!Visible)
        return;
    if (!texture_)
        CreateTexture();
    if (!texture_)
        return; // The log says why.
    if (std::abs(Rotation) >= 360)
        Rotation = 0;

    // The quad is laid out around the pivot. With Position.X 100, Offset.X 10 and OffsetRot.X 16,
    // the pivot is at 106 and the quad starts 16 to its left, at 90, which is Position less
    // Offset.
    const TsvFloatPoint pivot = MakeFloatPoint(std::int64_t{Position.X} + OffsetRot.X - Offset.X,
                                               std::int64_t{Position.Y} + OffsetRot.Y - Offset.Y);
    DrawQuadClipped({image_->w, image_->h}, clipRect_,
                    {Negated(OffsetRot.X), Negated(OffsetRot.Y), GetWidth(), GetHeight()}, Position.Z,
                    {texture_, {Color.R, Color.G, Color.B, Alpha}, AlphaTest}, {Scale, Rotation, RotationAxis, pivot});
}

bool TsvSprite::ContainsPoint(TsvPoint point) const {
    // In 64 bits, so that far positions cannot overflow. The right and bottom edges are outside: a
    // width of 32 takes x from 0 to 31.
    const std::int64_t x = std::int64_t{point.X} - Position.X + Offset.X;
    const std::int64_t y = std::int64_t{point.Y} - Position.Y + Offset.Y;
    return x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight();
}

bool TsvSprite::OnMouseOver() const {
    return ActiveWindow() && ContainsPoint(ActiveWindow()->MousePosition);
}

bool TsvSprite::OnClick() const {
    // The order matters: a press away from the sprite is not used up and stays for others to ask
    // about.
    return OnMouseOver() && InputHelper.Mouse.LeftClick();
}

} // namespace skyvale
