// Loads each image file that it is given as a sprite does, makes the copy that its texture would be made of, and
// prints a line for each: its size, or "refused: " and why. A fault in a decoder ends it early, so a test runs it
// apart.
#include "framework/files/ImageFiles.h"

#include <cstdio>

int main(int count, char** paths) {
    for (int i = 1; i < count; i++) {
        const skyvale::Surface image = skyvale::LoadSurface(paths[i]);
        if (image)
            std::printf("%dx%d\n", skyvale::CopyAsRGBA(*image)->w, image->h);
        else
            std::printf("refused: %s\n", SDL_GetError());
        std::fflush(stdout);
    }
}
