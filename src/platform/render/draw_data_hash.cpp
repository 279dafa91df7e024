#include "platform/render/draw_data_hash.h"

#include <cstring>

namespace engine {

std::uint64_t hashDrawData(const ImDrawData* data, std::uint64_t uploads) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ uploads;
    const auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 31;
    };
    const auto bytes = [&mix](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, b + i, 8);
            mix(w);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, b + i, n - i);
        mix(tail ^ n);
    };
    if (!data || !data->Valid) return h;
    bytes(&data->DisplaySize, sizeof data->DisplaySize);
    bytes(&data->FramebufferScale, sizeof data->FramebufferScale);
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        bytes(list->VtxBuffer.Data,
              static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        bytes(list->IdxBuffer.Data,
              static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : list->CmdBuffer) {
            bytes(&c.ClipRect, sizeof c.ClipRect);
            mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(c.TextureId)));
            mix((static_cast<std::uint64_t>(c.ElemCount) << 32) ^ c.IdxOffset);
            mix(c.VtxOffset ^ (c.UserCallback ? 1ull << 40 : 0ull));
        }
    }
    return h;
}

}  // namespace engine
