// A picture or a plain coloured box on the canvas: the texture (a region of it as a sprite) tinted
// by colour; no texture draws the colour alone. It blocks clicks to widgets beneath it while
// raycastTarget is set.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_texture.h"

namespace engine {

class Image : public Component {
  public:
    // Null: a solid box of `color`.
    UiTextureRef texture;
    // The sprite's region of the texture: x, y, width, height as fractions, origin top left.
    Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Fit the picture inside the rect at its own aspect ratio, centred, instead of stretching it.
    bool preserveAspect = false;
    // Takes clicks: blocks what lies beneath, and clicks on it go to a Button above it in the
    // hierarchy (an icon on a button).
    bool raycastTarget = true;
    // Rounded corners, reference pixels.
    float cornerRadius = 0.0f;
    // Part shown, from the left (progress bars): 0..1.
    float fillAmount = 1.0f;

    static void reflect(TypeBuilder<Image>& t) {
        t.field("texture", &Image::texture);
        t.field("uvRect", &Image::uvRect);
        t.field("color", &Image::color);
        t.field("preserveAspect", &Image::preserveAspect);
        t.field("raycastTarget", &Image::raycastTarget);
        t.field("cornerRadius", &Image::cornerRadius);
        t.field("fillAmount", &Image::fillAmount);
    }
};

}  // namespace engine
