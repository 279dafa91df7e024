// Draws every active canvas with Dear ImGui, into the background draw list (under ImGui windows
// such as the diagnostics overlay), in the UI's drawing order. A window layer: the window calls it
// between ImGui's NewFrame and Render. Holds no state of the widgets; UiSystem has the pointer's.
#pragma once

#include <imgui.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/render/imgui_layer.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/ui_layout.h"

namespace engine {

class UiSystem;

class UiRenderer : public ImGuiLayer {
  public:
    struct Options {
        // The ImGui texture of a texture (the window's GlTextures::imguiId uploads or refreshes
        // it); unset or returning null: images draw as their colour alone.
        std::function<ImTextureID(const TextureRef&)> textureId;
        // True when uploaded textures have their first pixel row at v = 1; false (GlTextures
        // uploads rows as stored) for ImGui's own convention, v = 0 at the top.
        bool textureOriginBottomLeft = false;
        std::filesystem::path fontFile = kDefaultUiFont;
    };

    explicit UiRenderer(Options options);

    void drawImGui(Runtime& runtime, Vec2 windowSize) override;

    // The UI's fonts (Chinese included), for other layers that draw texts of the game.
    UiFonts& fonts() { return fonts_; }

    // A text is drawn no smaller than this share of its size to make it fit.
    static constexpr float kLeastFit = 0.6f;
    // The size (display pixels) to draw `text` at in a rect of width x height: `size` when it
    // fits; else, for a text on one line per line break, the size at which its widest line fills
    // the width, and for a wrapped text the largest size at which its lines fit the height; never
    // less than kLeastFit of `size` (`overflows`, when given, tells whether it fits even so).
    static float fittedSize(const ImFont& font, std::string_view text, float size, bool wrap,
                            float width, float height, bool* overflows = nullptr);

  private:
    void requireSceneTexts(Runtime& runtime);
    void drawElement(ImDrawList& list, const UiElement& e, const UiSystem* system);
    void drawText(ImDrawList& list, const UiElement& e);
    ImVec2 toImGui(Vec2 screen) const;

    Options options_;
    UiFonts fonts_;
    UiLayout layout_;
    int scenesSeen_ = -1;
    unsigned languageSeen_ = ~0u;
    Vec2 windowSize_{1.0f};
    Vec2 toDisplay_{1.0f};  // ImGui display units per window pixel
};

}  // namespace engine
