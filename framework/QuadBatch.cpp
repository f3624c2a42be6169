/*
 * Queues quads until the texture or the alpha test changes or the batch is full, then draws them
 * as one array. `Add` draws only earlier runs, so the last one waits for a call to `Flush`.
 */
#include "framework/QuadBatch.h"

#include <GL/gl.h>

namespace skyvale {

namespace {

constexpr std::size_t MaxVertices = 4096;

void Switch(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void QuadBatch::Add(const std::array<Vertex, 4>& corners, const Texture& texture, bool alphaTest) {
    // Each quad adds four vertices, so the batch is full at exactly 1024 quads.
    if (texture != texture_ || alphaTest != alphaTest_ || vertices_.size() >= MaxVertices) {
        Flush();
        texture_ = texture;
        alphaTest_ = alphaTest;
    }
    vertices_.insert(vertices_.end(), corners.begin(), corners.end());
}

void QuadBatch::Flush() {
    if (vertices_.empty())
        return;
    // Nothing is switched back afterwards, so from one run to the next most of this changes nothing and is cheap.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Switch(GL_ALPHA_TEST, alphaTest_);
    glAlphaFunc(GL_GREATER, 0.1f);
    Switch(GL_TEXTURE_2D, texture_ != nullptr);
    if (texture_)
        BindTexture(texture_);

    for (const GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
        glEnableClientState(array);
    // The three pointers lead into `vertices_` itself, one whole `Vertex` apart, so it must stay
    // unchanged until the draw call returns.
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices_[0].Position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices_[0].TexturePoint);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices_[0].Color);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
    texture_.reset();
}

} // namespace skyvale
