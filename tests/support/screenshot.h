// A PNG written by the game (a screenshot, a crop), read back as 8-bit RGB for pixel checks.
// Link the test with libstb (pkg-config "stb").
#pragma once

#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct Screenshot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // Pixel with the origin at the top left, as the PNG stores it.
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    }
};

// Empty (0 x 0) when the file cannot be read.
inline Screenshot loadScreenshot(const std::filesystem::path& file) {
    Screenshot s;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &s.w, &s.h, &channels, 3);
    if (!data) return {};
    s.rgb.assign(data, data + static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 3);
    stbi_image_free(data);
    return s;
}

// Pixels in [x0, x1) x [y0, y1) (top-left origin) whose colour passes `test`.
template <class Test>
int countPixels(const Screenshot& s, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(s.at(x, y)) ? 1 : 0;
    return n;
}

inline bool isWhite(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

#if defined(TT_SOURCE_DIR) && defined(TT_BINARY_DIR)
// Runs the game binary in a real window (on Xvfb when there is no display) with `args`, saves in
// dir/data and its output in dir/out.txt; returns its exit status, 77 when no display can be had.
inline int runGameInWindow(const std::filesystem::path& dir, const std::string& args) {
    // The sanitizers' leak check would report the GL driver's own allocations.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " +
                            std::string(TT_SOURCE_DIR) + "/tests/platform/render/with_display.sh " +
                            std::string(TT_BINARY_DIR) + "/src/app/tabletennis --data-dir " +
                            (dir / "data").string() + " --size 1280x720 " + args + " >" +
                            (dir / "out.txt").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

}  // namespace testing_support
