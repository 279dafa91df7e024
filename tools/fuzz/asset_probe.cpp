// Loads one asset file the way the game does and uses it whole (pixels decoded, a font's atlas
// built, a sound's samples read), for tools/fuzz/asset_fuzz.py. Exit 0 whether the file was taken
// or refused with a message: only a crash, a sanitizer report or a hang is a finding.
//
// Usage: asset_probe png|wav|font|catalogue FILE
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/audio/wav.h"
#include "platform/render/texture.h"
#include "platform/ui/localization.h"
#include "platform/ui/ui_fonts.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: asset_probe png|wav|font|catalogue FILE\n");
        return 2;
    }
    const std::string_view kind = argv[1];
    const std::filesystem::path file = argv[2];
    std::string error;
    if (kind == "png") {
        if (auto t = engine::loadTextureFile(file, "probe", error)) {
            const auto px = t->pixels();
            unsigned sum = 0;
            for (std::size_t i = 0; i < px.size(); i += 4096) sum += px[i];
            std::printf("%dx%d %u\n", t->width(), t->height(), sum);
        }
    } else if (kind == "wav") {
        if (auto clip = engine::loadWavFile(file, "probe", error))
            std::printf("%zu samples\n", clip->samples.size());
    } else if (kind == "font") {
        engine::UiFonts fonts(file);
        fonts.require("Score 0123 乒乓球比赛 你赢了！ é ü");
        fonts.update();
        std::printf("%s\n", fonts.font(24.0f) ? "font" : "no font");
    } else if (kind == "catalogue") {
        if (engine::useLanguage(file.parent_path(), file.stem().string(), &error))
            std::printf("%s\n", engine::trFormat("第{0}关", {"3"}).c_str());
    } else {
        std::fprintf(stderr, "unknown kind %s\n", argv[1]);
        return 2;
    }
    if (!error.empty()) std::fprintf(stderr, "refused: %s\n", error.c_str());
    return 0;
}
