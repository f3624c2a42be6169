// Keeps LeakSanitizer's reports to our own leaks. Only sanitized programs contain this file.

// Xlib never frees its locale and input-method tables. SDL_image's XCF decoder never frees its lists of offsets and
// colours, and its frames have no names to suppress them by.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\n"
           "leak:libSDL_image-1.2.so\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Once a library such as the OpenGL driver is unloaded, whatever its globals pointed to looks lost.
extern "C" int dlclose(void*) {
    return 0;
}
