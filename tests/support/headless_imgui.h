// An ImGui frame without a window: enough for the UI renderer to record its draw lists.
#pragma once

#include <imgui.h>

#include "platform/core/math.h"

namespace testing_support {

struct HeadlessImGui {
    ImGuiContext* context = ImGui::CreateContext();
    explicit HeadlessImGui(engine::Vec2 size) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini left in the working folder
        io.DisplaySize = ImVec2(size.x, size.y);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
        ImGui::NewFrame();
    }
    ~HeadlessImGui() { ImGui::DestroyContext(context); }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;
};

}  // namespace testing_support
