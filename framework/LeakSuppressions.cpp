// Keeps LeakSanitizer's reports to our own leaks. Only sanitized programs contain this file.

// What the libraries never free, from every file or from damaged ones. A stack that is unwound by frame pointers can
// end inside a library before it reaches the function that allocated, so the image library is named whole; it makes
// what it gives us through SDL's own functions, so a lost image of ours still shows.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\n"           // Xlib's locale and input-method tables
           "leak:libSDL_image-1.2.so\n" // tables of its decoders, with which the tests compare
           "leak:ov_open_callbacks\n";  // a few bytes of an Ogg file that cannot be opened
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Once a library such as the OpenGL driver is unloaded, whatever its globals pointed to looks lost.
extern "C" int dlclose(void*) {
    return 0;
}
