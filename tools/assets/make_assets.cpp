// make_assets OUTDIR          writes the game's generated assets below OUTDIR
// make_assets --check DIR     regenerates them in memory and compares with the files below DIR
#include <cstdio>
#include <exception>
#include <string_view>

#include "asset_set.h"

int main(int argc, char** argv) {
    const std::string_view usage = "usage: make_assets OUTDIR | make_assets --check DIR\n";
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    // A lone argument that starts with '-' is refused, so --check with its folder left out prints
    // the usage instead of writing into a folder called --check.
    if (!(argc == 2 && argv[1][0] != '-') && !check) {
        std::fputs(usage.data(), stderr);
        return 2;
    }
    try {
        // The whole set is built in memory before either branch runs, so an exception here leaves
        // OUTDIR untouched.
        const auto files = assets::makeAllAssets();
        if (!check) {
            assets::writeAssets(files, argv[1]);
            std::printf("wrote %zu files below %s\n", files.size(), argv[1]);
            return 0;
        }
        const auto problems = assets::checkAssets(files, argv[2]);
        for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        if (!problems.empty()) {
            std::fprintf(stderr,
                         "%zu problem(s) below %s: regenerate with `make_assets %s` and delete "
                         "files it no longer makes (see docs/assets.md)\n",
                         problems.size(), argv[2], argv[2]);
            // Mismatches share status 1 with a caught exception; status 2 is kept for a wrong
            // command line, so a script can tell bad usage from a failed run.
            return 1;
        }
        std::printf("all %zu generated files below %s match\n", files.size(), argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_assets: %s\n", e.what());
        return 1;
    }
}
