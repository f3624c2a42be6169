// Preloaded into the real program, this takes out the frame limiter's wait, so that a frame takes as long as its work.
extern "C" void SDL_Delay(unsigned) {}
