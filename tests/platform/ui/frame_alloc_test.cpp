// Once drawn, a steady frame of translated texts takes nothing from the heap: the shown text and
// its fit are kept per Text until the text or the language changes. Counted with
// support/alloc_counter (ImGui's own buffers come from malloc and are not counted).
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "platform/ui/localization.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "support/alloc_counter.h"
#include "ui_test_world.h"

using namespace engine;
using namespace ui_test;

TEST(UiFrameAllocations, SteadyFramesOfTranslatedTextsAllocateNothing) {
    if (!std::filesystem::exists(kDefaultUiFont)) GTEST_SKIP() << "no UI font";
    ASSERT_TRUE(useLanguage(std::filesystem::path(TT_SOURCE_DIR) / "assets" / "lang", "en"));
    std::string texts;
    const char* keys[] = {"开始比赛", "关卡模式", "购买后点击“选择”即可在比赛中使用", "没有的",
                          "专业模式：电脑预判来球、调动落点，球拍不动只能挡球"};
    for (int i = 0; i < 5; ++i)
        texts += (i ? "," : "") +
                 widget("T" + std::to_string(i), 0, 300 - 100 * i, 300, 60,
                        R"({"type": "Text", "fields": {"text": ")" + std::string(keys[i]) +
                            R"(", "wrap": )" + (i % 2 ? "true" : "false") + "}}");
    UiWorld w;
    w.load(scene(canvas("Canvas", texts)));

    UiRenderer::Options options;
    options.textureId = [](const TextureRef&) { return reinterpret_cast<ImTextureID>(9); };
    UiRenderer renderer(options);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int pw = 0, ph = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &pw, &ph);
    auto frame = [&] {
        ImGui::NewFrame();
        w.step();
        renderer.drawImGui(w.rt, {1280, 720});
        ImGui::Render();
    };
    for (int i = 0; i < 5; ++i) frame();
    const long before = testing_support::allocationCount();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
    EXPECT_EQ(w.at("Canvas/T0").getComponent<Text>()->shown(), "Play");

    // A switch is the one time texts are made again.
    ASSERT_TRUE(useLanguage(std::filesystem::path(TT_SOURCE_DIR) / "assets" / "lang", "zh"));
    frame();
    EXPECT_EQ(w.at("Canvas/T0").getComponent<Text>()->shown(), "开始比赛");
    ImGui::DestroyContext();
}
