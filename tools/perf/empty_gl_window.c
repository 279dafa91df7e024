// The baseline for memory and CPU: an empty SDL window with an OpenGL 3.3 core context that clears
// and presents at 60 fps for a number of seconds, then prints its peak RSS in MB. With "shader" it
// also draws one screen-covering triangle with the smallest GLSL program: a software driver builds
// its shader compiler's state and pages in its code generator for the first program of any kind,
// which the plain empty window never pays.
//   empty_gl_window WIDTH HEIGHT SECONDS [shader]
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

typedef void (*ClearColorFn)(float, float, float, float);
typedef void (*ClearFn)(unsigned);
typedef unsigned (*CreateShaderFn)(unsigned);
typedef void (*ShaderSourceFn)(unsigned, int, const char* const*, const int*);
typedef void (*UintFn)(unsigned);
typedef unsigned (*CreateProgramFn)(void);
typedef void (*AttachFn)(unsigned, unsigned);
typedef void (*GenFn)(int, unsigned*);
typedef void (*DrawArraysFn)(unsigned, int, int);

#define GET(type, name) ((type)SDL_GL_GetProcAddress(name))

// Returns the program, or 0 when a function is missing.
static unsigned smallestProgram(void) {
    static const char* const vs =
        "#version 330 core\n"
        "void main() {\n"
        "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;\n"
        "    gl_Position = vec4(p, 0.0, 1.0);\n"
        "}\n";
    static const char* const fs =
        "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.2, 0.3, 0.4, 1.0); }\n";
    CreateShaderFn createShader = GET(CreateShaderFn, "glCreateShader");
    ShaderSourceFn shaderSource = GET(ShaderSourceFn, "glShaderSource");
    UintFn compile = GET(UintFn, "glCompileShader");
    CreateProgramFn createProgram = GET(CreateProgramFn, "glCreateProgram");
    AttachFn attach = GET(AttachFn, "glAttachShader");
    UintFn link = GET(UintFn, "glLinkProgram");
    UintFn use = GET(UintFn, "glUseProgram");
    GenFn genVertexArrays = GET(GenFn, "glGenVertexArrays");
    UintFn bindVertexArray = GET(UintFn, "glBindVertexArray");
    if (!createShader || !shaderSource || !compile || !createProgram || !attach || !link || !use ||
        !genVertexArrays || !bindVertexArray)
        return 0;
    const unsigned v = createShader(0x8B31u), f = createShader(0x8B30u);  // vertex, fragment
    shaderSource(v, 1, &vs, NULL);
    shaderSource(f, 1, &fs, NULL);
    compile(v);
    compile(f);
    const unsigned p = createProgram();
    attach(p, v);
    attach(p, f);
    link(p);
    use(p);
    unsigned vao = 0;
    genVertexArrays(1, &vao);
    bindVertexArray(vao);
    return p;
}

int main(int argc, char** argv) {
    const int w = argc > 1 ? atoi(argv[1]) : 800;
    const int h = argc > 2 ? atoi(argv[2]) : 600;
    const double seconds = argc > 3 ? atof(argv[3]) : 5.0;
    const int withShader = argc > 4 && strcmp(argv[4], "shader") == 0;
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
    DrawArraysFn drawArrays = GET(DrawArraysFn, "glDrawArrays");
    if (withShader && (!smallestProgram() || !drawArrays)) {
        fprintf(stderr, "empty_gl_window: no GLSL program\n");
        return 1;
    }
    const Uint64 start = SDL_GetTicks64();
    Uint64 next = start;
    while (SDL_GetTicks64() - start < (Uint64)(seconds * 1000.0)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        clearColor(0.1f, 0.1f, 0.1f, 1.0f);
        clear(0x00004000u | 0x00000100u);  // colour and depth
        if (withShader) drawArrays(0x0004u, 0, 3);  // triangles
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
