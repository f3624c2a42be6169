// Keeps LeakSanitizer's reports to our own leaks. Only sanitized programs contain this file.

// Xlib never frees its locale and input-method tables. SDL_image's XCF and WebP decoders keep a little of every file
// that they read, and their frames have no names to suppress them by: a stack that is unwound by frame pointers ends at
// its first frame in the library. It makes its surfaces through SDL's own functions, so a lost image still shows.
// SDL_mixer never frees its copy of a MIDI file, nor a little of each FLAC file that it cannot make a sound of, and
// from some damaged sounds its VOC and AIFF readers keep what they read; its code keeps no frame pointers either. Our
// own leaks of what it decodes still show in the holds that own them. MikMod loses a table for each module that it
// plays, fluidsynth a copy of each MIDI file, and SDL the samples of an MS ADPCM file that it cannot decode.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\n"
           "leak:libSDL_image-1.2.so\n"
           "leak:libSDL_mixer-1.2.so\n"
           "leak:libmikmod.so\n"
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
