// Keeps LeakSanitizer's reports to our own leaks. Only sanitized programs contain this file.

// What the libraries never free, from every file or from damaged ones, by the function that allocates it. A stack
// that is unwound by frame pointers can end inside a library before it reaches that function, so the sound fuzzers
// unwind without them. The image library is named whole for the same reason; it makes its surfaces through SDL's own
// functions, so a lost image still shows.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\n"              // Xlib's locale and input-method tables
           "leak:libSDL_image-1.2.so\n"    // tables of the XCF and WebP decoders
           "leak:Mix_LoadFLAC_RW\n"        // a little of every FLAC sound
           "leak:fluidsynth_loadsong_RW\n" // a copy of every MIDI file
           "leak:Mix_LoadVOC_RW\n"         // the samples of a damaged VOC sound
           "leak:Mix_LoadAIFF_RW\n"        // what it read of a damaged AIFF sound
           "leak:SDL_LoadWAV_RW\n"         // the samples of an MS ADPCM sound that cannot be decoded
           "leak:SDL_AllocRW\n";           // the stream of a damaged AIFF sound, which the mixer is to close
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Once a library such as the OpenGL driver is unloaded, whatever its globals pointed to looks lost.
extern "C" int dlclose(void*) {
    return 0;
}
