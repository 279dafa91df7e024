// The baseline for memory and CPU: an empty SDL window with an OpenGL 3.3 core context that clears
// and presents at 60 fps for a number of seconds, then prints its peak RSS in MB.
//   empty_gl_window WIDTH HEIGHT SECONDS
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

typedef void (*ClearColorFn)(float, float, float, float);
typedef void (*ClearFn)(unsigned);

int main(int argc, char** argv) {
    const int w = argc > 1 ? atoi(argv[1]) : 800;
    const int h = argc > 2 ? atoi(argv[2]) : 600;
    const double seconds = argc > 3 ? atof(argv[3]) : 5.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "empty_gl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* win = SDL_CreateWindow("empty", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w,
                                       h, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : NULL;
    if (!ctx) {
        fprintf(stderr, "empty_gl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    ClearColorFn clearColor = (ClearColorFn)SDL_GL_GetProcAddress("glClearColor");
    ClearFn clear = (ClearFn)SDL_GL_GetProcAddress("glClear");
    const Uint64 start = SDL_GetTicks64();
    Uint64 next = start;
    while (SDL_GetTicks64() - start < (Uint64)(seconds * 1000.0)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        clearColor(0.1f, 0.1f, 0.1f, 1.0f);
        clear(0x00004000u | 0x00000100u);  // colour and depth
        SDL_GL_SwapWindow(win);
        next += 16;
        const Uint64 now = SDL_GetTicks64();
        if (next > now) SDL_Delay((Uint32)(next - now));
    }
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    printf("%.1f\n", (double)u.ru_maxrss / 1024.0);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
