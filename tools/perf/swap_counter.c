// Counts the frames a program presents, for tools/measure_peer.sh: preloaded, it wraps the SDL
// swap calls and keeps the running count in the 8 bytes of the file named by SWAP_COUNT_FILE, so
// a script can read it at any moment without the program's help.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

static uint64_t frames;
static int fd = -2;

static void count(void) {
    ++frames;
    if (fd == -2) {
        const char* path = getenv("SWAP_COUNT_FILE");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    if (fd >= 0 && pwrite(fd, &frames, sizeof frames, 0) != sizeof frames) fd = -1;
}

// SDL 1.2 (CannonSmash).
void SDL_GL_SwapBuffers(void) {
    static void (*next)(void);
    if (!next) next = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    count();
    if (next) next();
}

// SDL 2 (this game, the empty window probe).
int SDL_GL_SwapWindow(void* window) {
    static int (*next)(void*);
    if (!next) next = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    count();
    return next ? next(window) : -1;
}
