// An image, or a part of one, drawn at a position with rotation, scale, colour and transparency.
#pragma once

#include "framework/Object.h"
#include "framework/Records.h"
#include "framework/SDLTextures.h"
#include "framework/Surfaces.h"
#include "platform/Memory.h"

#include <cstdint>
#include <string>

namespace skyvale {

class TsvSprite : public TsvObject {
public:
    TsvVector Position;                      // Z is the depth, visible from 0 to 128.
    TsvPoint Offset;                         // The point of the sprite that lies at `Position`.
    TsvPoint OffsetRot;                      // The point of the sprite that it rotates and scales about.
    float Rotation = 0;                      // Clockwise degrees; drawing sets a full turn or more back to 0.
    TsvFloatVector RotationAxis = {0, 0, 1}; // Out of the screen.
    TsvFloatPoint Scale = {1, 1};
    TsvColor Color = {255, 255, 255}; // Multiplies the image.
    std::uint8_t Alpha = 255;
    bool AlphaTest = false; // Leaves out the pixels that are at most a tenth opaque.
    bool Visible = true;

    // False when that file is loaded already, and when it fails: then the log says why and the earlier image stays.
    // The image counts against the bound of the memory, and past it loading throws std::bad_alloc.
    bool LoadFromFile(const std::string& fileName);
    bool LoadFromFileClipped(const std::string& fileName, TsvRect clip); // A side below 1 stands for the image's.

    void ClipImage(TsvRect rect) { clipRect_ = rect; } // The part of the image to draw.
    void SetTransparencyColor(TsvColor color);         // Hides that colour, in place of the one hidden before.
    void SetTransparencyPoint(TsvPoint point);         // Hides the colour that the image has there.
    void CreateTexture();                              // Drawing does this where it is needed.
    void Draw();

    TsvRect ClipRect() const { return clipRect_; }
    int GetWidth() const { return clipRect_.W; } // The size that is drawn, before scaling.
    int GetHeight() const { return clipRect_.H; }
    int GetImageWidth() const { return image_ ? image_->w : 0; }
    int GetImageHeight() const { return image_ ? image_->h : 0; }

    bool ContainsPoint(TsvPoint point) const; // Takes no notice of rotation and scale.
    bool OnMouseOver() const;
    bool OnClick() const; // Uses the left button's press up when it is over the sprite.

private:
    const char* ClassName() const override { return "TsvSprite"; }
    void SetColorKey(std::uint32_t pixel);

    std::string fileName_; // The last one asked for, or the start of one that no file can have.
    bool fileIsLoaded_ = false;
    Surface image_;
    platform::MemoryClaim kept_; // The image and the name. The texture counts itself, since sprites share it.
    Texture texture_;            // Null until the image as it is now has been drawn.
    TsvRect clipRect_;
};

} // namespace skyvale
