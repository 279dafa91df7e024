// What a player's finger and eye meet on the screen now: every shown control's hit box and every
// shown text's drawn size, in points (CSS pixels in a browser). The size checks of the phone
// layout read it (tests, and the web page's test hook).
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class Runtime;

struct UiSizeEntry {
    std::string path;
    bool control = false;     // a Button or Slider (else a text)
    UiBox box;                // points, origin top left (a control's hit box, a text's rect)
    float textPoints = 0.0f;  // a text's drawn size (its fit included once drawn)
    bool covered = false;     // under a later widget that takes the pointer (or, for a text,
                              // an opaque image), so neither tapped nor read
};

// The runtime's canvases laid out at its screen size and pixels per point.
std::vector<UiSizeEntry> uiSizes(Runtime& runtime);
// The same as a JSON array of {path, control, x, y, w, h, text, covered}.
std::string uiSizesJson(const std::vector<UiSizeEntry>& entries);

}  // namespace engine
