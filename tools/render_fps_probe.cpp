// Measures the renderer in a real window: a table-tennis-sized scene (about 20 objects), drawn
// uncapped for a number of frames; prints frames per second and frame-time percentiles, and can
// save the last frame. Not a test: frame rates depend on the machine.
//
//   render_fps_probe [--frames N] [--size WxH] [--shot FILE] [--no-shadows] [--cap] [--empty]
//                    [--no-overlay] [--vsync]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/input/input_stage.h"
#include "platform/render/camera.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_world.h"
#include "platform/render/window.h"

using namespace engine;

namespace {

// The size goes to the renderer and the transform's scale is left alone. The returned reference
// lets the caller adjust flags such as castShadow after the object is set up.
MeshRenderer& add(Runtime& rt, const char* name, MeshKind mesh, Vec3 position, Vec3 size,
                  MaterialRef material, Vec3 euler = Vec3{0.0f}) {
    auto& o = rt.createObject(name);
    o.transform().setPosition(position);
    o.transform().setEulerAngles(euler);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = std::move(material);
    return r;
}

// The handle is shared: objects given the same one, such as the legs and net posts with steel, use
// a single Material, so changing it changes them all.
MaterialRef material(const char* name, Color color, float smoothness = 0.3f) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->smoothness = smoothness;
    return m;
}

void buildScene(Runtime& rt, bool shadows, bool empty) {
    auto& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    const Vec3 eye{0.0f, 1.65f, -2.75f};
    cam.transform().setPosition(eye);
    cam.transform().setRotation(
        glm::quatLookAtLH(glm::normalize(Vec3{0.0f, 0.7f, 0.5f} - eye), kUp));
    cam.addComponent<Camera>().fieldOfView = 55.0f;
    if (empty) return;

    auto& sun = rt.createObject("Light");
    sun.transform().setEulerAngles({65.0f, -30.0f, 0.0f});
    auto& light = sun.addComponent<Light>();
    light.shadows = shadows;
    if (const char* r = std::getenv("SHADOW_RES")) light.shadowResolution = std::atoi(r);
    auto& env = rt.createObject("Environment").addComponent<RenderEnvironment>();
    // An indoor hall: dark surroundings, so the lit table stands out.
    env.skyColor = Color{0.05f, 0.07f, 0.12f, 1.0f};
    env.horizonColor = Color{0.16f, 0.20f, 0.28f, 1.0f};
    env.fogStart = 5.0f;
    env.fogEnd = 25.0f;

    // Matte surfaces (smoothness 0) take the renderer's cheaper path.
    const auto floor = material("Floor", Color{0.55f, 0.24f, 0.20f, 1.0f}, 0.0f);
    const auto table = material("Table", Color{0.09f, 0.30f, 0.60f, 1.0f}, 0.55f);
    const auto line = material("Line", Color{0.96f, 0.96f, 0.96f, 1.0f}, 0.0f);
    const auto steel = material("Steel", Color{0.18f, 0.19f, 0.21f, 1.0f}, 0.6f);
    const auto barrier = material("Barrier", Color{0.10f, 0.20f, 0.45f, 1.0f}, 0.0f);
    const auto net = material("Net", Color{0.12f, 0.12f, 0.14f, 0.55f}, 0.0f);
    net->doubleSided = true;
    const auto red = material("Red rubber", Color{0.78f, 0.08f, 0.08f, 1.0f}, 0.35f);
    const auto black = material("Black rubber", Color{0.06f, 0.06f, 0.07f, 1.0f}, 0.35f);
    const auto ball = material("Ball", Color{1.0f, 0.96f, 0.90f, 1.0f}, 0.7f);

    auto& floorRenderer = add(rt, "Floor", MeshKind::Plane, {0, 0, 0}, {40, 1, 40}, floor);
    floorRenderer.castShadow = false;
    floorRenderer.receiveShadow = !std::getenv("FLOOR_NO_SHADOW");
    add(rt, "Table", MeshKind::Box, {0, 0.745f, 0}, {1.525f, 0.03f, 2.74f}, table);
    const float top = 0.7605f;
    for (float x : {-0.7525f, 0.7525f})
        add(rt, "Side line", MeshKind::Box, {x, top, 0}, {0.02f, 0.002f, 2.74f}, line);
    for (float z : {-1.36f, 1.36f})
        add(rt, "End line", MeshKind::Box, {0, top, z}, {1.525f, 0.002f, 0.02f}, line);
    add(rt, "Centre line", MeshKind::Box, {0, top, 0}, {0.005f, 0.002f, 2.74f}, line);
    for (float z : {-0.9f, 0.9f})
        for (float x : {-0.6f, 0.6f})
            add(rt, "Leg", MeshKind::Box, {x, 0.365f, z}, {0.05f, 0.73f, 0.05f}, steel);
    add(rt, "Net", MeshKind::Box, {0, 0.76f + 0.07625f, 0}, {1.83f, 0.1525f, 0.004f}, net)
        .castShadow = false;
    add(rt, "Net tape", MeshKind::Box, {0, 0.76f + 0.1475f, 0}, {1.83f, 0.012f, 0.006f}, line);
    for (float x : {-0.915f, 0.915f})
        add(rt, "Net post", MeshKind::Box, {x, 0.84f, 0}, {0.02f, 0.17f, 0.03f}, steel);
    for (float z : {-5.0f, 5.0f})
        add(rt, "Barrier", MeshKind::Box, {0, 0.35f, z}, {6.0f, 0.7f, 0.03f}, barrier);
    for (float x : {-3.0f, 3.0f})
        add(rt, "Barrier", MeshKind::Box, {x, 0.35f, 0}, {0.03f, 0.7f, 10.0f}, barrier);
    auto& near = add(rt, "Player paddle", MeshKind::HandledDisc, {0.35f, 1.0f, -1.55f}, Vec3{0.16f},
                     red, {-10, 15, 20});
    (void)near;
    add(rt, "Computer paddle", MeshKind::HandledDisc, {-0.3f, 1.02f, 1.6f}, Vec3{0.16f}, black,
        {10, 160, -15});
    // The ball's depth cue is the spot straight below it, not the light's slanted shadow.
    auto& b = add(rt, "Ball", MeshKind::Sphere, {0.12f, 1.05f, -0.6f}, Vec3{0.04f}, ball);
    b.castShadow = false;
    b.object().addComponent<BlobShadow>();
}

// Takes a copy because it sorts, leaving the caller's samples in frame order. The rank is rounded
// down and kept within 1..n: for 600 samples p99 is rank 594, index 593, and for a single sample
// every percentile is that sample.
double percentile(std::vector<double> v, double p) {
    // Besides having nothing to return, an empty list would give clamp a lower bound of 1 above an
    // upper bound of 0, which is undefined.
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::clamp(p / 100.0 * static_cast<double>(v.size()),
                                                       1.0, static_cast<double>(v.size()))) -
                   1;
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, width = 1280, height = 720;
    bool shadows = true, cap = false, empty = false, overlayOn = true, vsync = false;
    std::string shotFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (a == "--shot" && i + 1 < argc)
            shotFile = argv[++i];
        else if (a == "--no-shadows")
            shadows = false;
        else if (a == "--cap")
            cap = true;
        else if (a == "--empty")
            empty = true;
        else if (a == "--vsync")
            vsync = true;
        else if (a == "--no-overlay")
            overlayOn = false;
        else {
            // An option that needs a value but comes last fails its i + 1 test and also ends here.
            std::fprintf(stderr,
                         "usage: render_fps_probe [--frames N] [--size WxH] [--shot FILE] "
                         "[--no-shadows] [--cap] [--empty] "
                         "[--no-overlay] [--vsync]\n");
            return 2;
        }
    }
    Window window;
    std::string error;
    if (!window.open({.title = "render probe", .width = width, .height = height, .vsync = vsync},
                     error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    GlRenderer renderer(window.textures());
    if (const char* scale = std::getenv("RENDER_SCALE"))
        renderer.setRenderScale(static_cast<float>(std::atof(scale)));
    if (!renderer.init(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Runtime rt({1, false});
    // A target of 0 leaves the loop uncapped; --vsync is separate and acts through the window.
    rt.setTargetFrameRate(cap ? 60 : 0);
    auto& input = rt.setService(std::make_shared<Input>());
    InputStage inputStage(input);
    rt.addStage(&inputStage);
    window.attach(rt, inputStage, &renderer);
    DiagnosticsOverlay overlay;
    overlay.setVisible(true);
    if (overlayOn) window.addImGuiLayer(&overlay);
    buildScene(rt, shadows, empty);

    using Clock = std::chrono::steady_clock;
    std::vector<double> work, drawing;
    // Room for every sample is set aside before the clocks start, so no reallocation falls inside
    // a measured frame.
    work.reserve(static_cast<std::size_t>(frames));
    drawing.reserve(static_cast<std::size_t>(frames));
    // Both clocks start after the window, renderer and scene are set up, which keeps that setup
    // out of the averages.
    const auto start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    auto last = start;
    // A quit request can end the run early, so the figures below divide by work.size() and not by
    // the number of frames asked for.
    for (int i = 0; i < frames && !rt.quitRequested(); ++i) {
        const auto t0 = Clock::now();
        // The step runs from the start of the previous frame to the start of this one, so it
        // includes presenting and waiting. The first step is close to zero because last begins at
        // start.
        rt.frame(static_cast<float>(std::chrono::duration<double>(t0 - last).count()));
        last = t0;
        drawing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // The shot is taken before present(), since a buffer swap leaves the back buffer's
        // contents undefined. Its cost counts in the last frame's work but not in drawing.
        if (i == frames - 1 && !shotFile.empty() && !window.screenshot(shotFile, error))
            std::fprintf(stderr, "%s\n", error.c_str());
        window.present();
        // Work is read after present() and before the wait: time blocked in the swap counts, the
        // pause that holds a capped frame rate does not.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        work.push_back(ms);
        overlay.addWorkSample(ms);
        window.waitForNextFrame(rt);
    }
    // Wall time includes the waits, so the frame rate can be well below what the median work time
    // suggests when --cap is given.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // std::clock counts processor time, so sleeping between frames adds nothing to it.
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // Dumps the frame index, work and frame() times in the order they were measured, ahead of the
    // summary line.
    if (std::getenv("PROBE_DUMP"))
        for (std::size_t i = 0; i < work.size(); ++i)
            std::printf("%zu %.2f %.2f\n", i, work[i], drawing[i]);
    std::printf(
        "%dx%d %s: %zu frames, %.1f fps, frame work p50 %.2f ms p99 %.2f ms (frame() p50 %.2f ms), "
        "cpu %.2f ms/frame, %d draw calls, %d casters\n",
        width, height, shadows ? "shadows" : "no shadows", work.size(),
        static_cast<double>(work.size()) / seconds, percentile(work, 50), percentile(work, 99),
        percentile(drawing, 50), cpuMs / static_cast<double>(work.size()),
        renderer.stats().drawCalls, renderer.stats().shadowCasters);
    // Locals are destroyed in reverse order, the overlay first and the window last, so the window
    // lets go of the overlay and input stage while they still exist. The removal also runs with
    // --no-overlay, when the layer was not added.
    window.removeImGuiLayer(&overlay);
    window.detach(rt, inputStage);
    return 0;
}
