// Keeps LeakSanitizer's reports to our own leaks. Only sanitized programs contain this file.

// Xlib never frees its locale and input-method tables. SDL_image's XCF and WebP decoders, and SDL_mixer's decoder
// of FLAC sounds and its loader of MIDI files, each keep a little of what they allocate, from every file and not only
// from damaged ones. From some damaged sounds, the VOC and AIFF decoders keep what they read, and SDL keeps the
// samples of an MS ADPCM file that it cannot decode. The image library is named whole, since a stack that is unwound by
// frame pointers ends at its first frame in it; it makes its surfaces through SDL's own functions, so a lost image
// still shows.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\n"
           "leak:libSDL_image-1.2.so\n"
           "leak:Mix_LoadFLAC_RW\n"
           "leak:Mix_LoadVOC_RW\n"
           "leak:Mix_LoadAIFF_RW\n"
           "leak:SDL_LoadWAV_RW\n"
           "leak:fluidsynth_loadsong_RW\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Once a library such as the OpenGL driver is unloaded, whatever its globals pointed to looks lost.
extern "C" int dlclose(void*) {
    return 0;
}
