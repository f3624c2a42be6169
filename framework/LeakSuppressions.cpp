// Keeps LeakSanitizer's reports to our own leaks. Only sanitized programs contain this file.

// What the libraries never free, from every file or from damaged ones. A stack that is unwound by frame pointers can
// end inside a library before it reaches the function that allocated, so the image library and the mixer are named
// whole; both make what they give us through SDL's own functions or in objects that our holds own, so a lost image or
// sound of ours still shows.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\n"           // Xlib's locale and input-method tables
           "leak:libSDL_image-1.2.so\n" // tables of its decoders, with which the tests compare
           "leak:libSDL_mixer-1.2.so\n" // a copy of every MIDI file, a little of every FLAC sound, damaged VOC and AIFF
           "leak:libmikmod.so\n"        // a table for each module that it plays
           "leak:fluidsynth_loadsong_RW\n" // a copy of every MIDI file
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
