#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "platform/ui/image.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/ui_renderer.h"
#include "support/headless_imgui.h"
#include "support/recorder.h"
#include "ui_test_world.h"

using namespace engine;
using namespace ui_test;

namespace {

bool haveFont() { return std::filesystem::exists(kDefaultUiFont); }

TEST(UiFonts, HoldsTheCharactersTextsAskForAndRebuildsOnlyForNewOnes) {
    if (!haveFont()) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    UiFonts fonts;
    EXPECT_TRUE(fonts.require("Score 乒乓球"));
    EXPECT_TRUE(fonts.update());
    EXPECT_TRUE(fonts.has(U'乒'));
    EXPECT_TRUE(fonts.has(U'S'));
    EXPECT_TRUE(fonts.has(U'é')) << "Latin-1 is always there";
    EXPECT_FALSE(fonts.has(U'赢'));

    // Another string made of characters already held: what counts as new is the character, not the
    // text.
    EXPECT_FALSE(fonts.require("乒乓 Score"));
    EXPECT_FALSE(fonts.update()) << "nothing new, no rebuild";

    const std::uint64_t version = fonts.texture()->version();
    const std::uint64_t id = fonts.texture()->id();
    EXPECT_TRUE(fonts.require("你赢了！"));
    EXPECT_TRUE(fonts.update());
    EXPECT_TRUE(fonts.has(U'赢'));
    // A rebuild may bring another texture or refill the same one, so a change in either id or
    // version is enough.
    EXPECT_TRUE(fonts.texture()->id() != id || fonts.texture()->version() != version)
        << "the renderer must see new pixels";

    // Only what is asked for: the whole Chinese range would take tens of megabytes.
    EXPECT_LT(fonts.texture()->pixels().size(), 4u << 20);
    // A request gets one of the baked sizes: 20 is served by 24, 40 by 56, and 200 also by 56, as
    // nothing larger is made for it.
    EXPECT_EQ(fonts.font(20.0f)->FontSize, 24.0f);
    EXPECT_EQ(fonts.font(40.0f)->FontSize, 56.0f);
    EXPECT_EQ(fonts.font(200.0f)->FontSize, 56.0f);

    // Once uploaded the atlas lets go of its pixels; another upload gets the very same ones back.
    const auto px = fonts.texture()->pixels();
    // A copy of its own, since the bytes behind px are about to be released.
    const std::vector<std::uint8_t> kept(px.begin(), px.end());
    EXPECT_TRUE(fonts.texture()->releasePixels());
    EXPECT_FALSE(fonts.texture()->pixelsInMemory());
    const auto again = fonts.texture()->pixels();
    // With both end iterators given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), again.begin(), again.end()));
}

TEST(UiFonts, AMissingFontFileIsReportedOnceAndAsciiStillDraws) {
    testing_support::LogCapture log;
    UiFonts fonts("/nonexistent/font.ttf");
    fonts.require("乒");
    EXPECT_TRUE(fonts.update());
    EXPECT_NE(fonts.font(24.0f), nullptr);
    EXPECT_TRUE(fonts.has(U'A'));
    EXPECT_FALSE(fonts.has(U'乒'));
    // A second new character forces another update, which must not log the missing file again.
    fonts.require("乓");
    fonts.update();
    EXPECT_EQ(log.lines.size(), 1u);
}

using testing_support::HeadlessImGui;

struct Bounds {
    // Starts inside out so that the first matching vertex sets both corners; with no match, min
    // stays above max and vertices is 0.
    ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    int vertices = 0;
};
Bounds verticesOfColour(const ImDrawList& list, ImU32 colour) {
    Bounds b;
    for (const ImDrawVert& v : list.VtxBuffer) {
        // Compares the packed colour exactly, alpha included, so a widget can be singled out only
        // if nothing else in the scene uses its colour.
        if (v.col != colour) continue;
        b.min = ImVec2(std::min(b.min.x, v.pos.x), std::min(b.min.y, v.pos.y));
        b.max = ImVec2(std::max(b.max.x, v.pos.x), std::max(b.max.y, v.pos.y));
        ++b.vertices;
    }
    return b;
}
int elementsWithTexture(const ImDrawList& list, ImTextureID id) {
    // Counts indices, not quads: ImGui draws triangles, so one textured rectangle adds 6.
    int n = 0;
    for (const ImDrawCmd& c : list.CmdBuffer)
        if (c.TextureId == id) n += static_cast<int>(c.ElemCount);
    return n;
}

TEST(UiRenderer, DrawsBoxesTextsAndImagesWhereTheLayoutPutsThemWithYDown) {
    const Vec2 window{1920, 1080};  // 1.5 screen pixels per reference pixel
    UiWorld w(window);
    w.load(scene(canvas(
        "Canvas",
        widget("Box", 0, 200, 100, 50, R"({"type": "Image", "fields": {"color": "#FF0000"}})") +
            "," +
            widget("Label", 0, -200, 400, 60,
                   R"({"type": "Text", "fields": {"text": "乒乓", "color": "#00FF00"}})") +
            "," + widget("Flag", 300, 0, 80, 80, R"({"type": "Image"})"))));
    w.at("Canvas/Flag").getComponent<Image>()->texture = Texture::solid("flag", 4, 4, Color{1.0f});

    TextureRef atlas;
    UiRenderer::Options options;
    // The ids 7 and 9 are mere labels that let the draw commands be told apart afterwards.
    // Whatever is not the flag is remembered as the atlas.
    options.textureId = [&](const TextureRef& t) {
        if (t->name() == "flag") return reinterpret_cast<ImTextureID>(7);
        atlas = t;
        return reinterpret_cast<ImTextureID>(9);
    };
    UiRenderer renderer(options);
    HeadlessImGui imgui(window);
    renderer.drawImGui(w.rt, window);
    ImGui::Render();
    // Read after Render(), which has closed the frame's lists; they stay valid until the next
    // NewFrame().
    const ImDrawList& list = *ImGui::GetBackgroundDrawList();

    // Box: reference centre (640, 560) is (960, 840) on screen, 240 pixels from the top.
    const Bounds box = verticesOfColour(list, IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(box.vertices, 4);
    EXPECT_FLOAT_EQ(box.min.x, 885.0f);
    EXPECT_FLOAT_EQ(box.max.x, 1035.0f);
    // The box is 50 * 1.5 = 75 pixels high, so its edges lie 37.5 either side of 240. Without the
    // flip to y down they would surround 840.
    EXPECT_FLOAT_EQ(box.min.y, 202.5f);
    EXPECT_FLOAT_EQ(box.max.y, 277.5f);

    // Label: two glyphs from the UI's atlas, in the lower half of the screen.
    const Bounds label = verticesOfColour(list, IM_COL32(0, 255, 0, 255));
    EXPECT_EQ(label.vertices, 8);
    EXPECT_GT(label.min.y, 540.0f);
    ASSERT_TRUE(atlas);
    EXPECT_GT(elementsWithTexture(list, reinterpret_cast<ImTextureID>(9)), 0);
    EXPECT_GT(elementsWithTexture(list, reinterpret_cast<ImTextureID>(7)), 0)
        << "the flag's texture";
}

}  // namespace
