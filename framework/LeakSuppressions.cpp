// Keeps LeakSanitizer's reports to our own leaks. Only sanitized programs contain this file.

// Xlib never frees its locale and input-method tables. SDL_image's XCF decoder never frees its lists of offsets and
// colours, and its frames have no names to suppress them by.
// SDL_mixer never frees its copy of a MIDI file, nor a little of each FLAC file that it cannot make a sound of. Its
// code keeps no frame pointers, so what it allocates is known only as far as the mixer itself, and no narrower pattern
// holds. Our own leaks of what it decodes still show in the holds that own them. MikMod loses a table for each module
// that it plays.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\n"
           "leak:libSDL_image-1.2.so\n"
           "leak:libSDL_mixer-1.2.so\n"
           "leak:libmikmod.so\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Once a library such as the OpenGL driver is unloaded, whatever its globals pointed to looks lost.
extern "C" int dlclose(void*) {
    return 0;
}
