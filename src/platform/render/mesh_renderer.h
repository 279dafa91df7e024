// Draws a built-in mesh with a material at its object's transform.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {

// World-space axis-aligned box.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 centre() const { return (min + max) * 0.5f; }
};

class MeshRenderer final : public Component {
  public:
    MeshKind mesh = MeshKind::Box;
    // Multiplies the transform's scale: a box of size [2.74, 0.03, 1.525] is the table top.
    Vec3 size{1.0f};
    // Shared: changing it changes every renderer that uses it. Null: the default grey.
    MaterialRef material;
    // The paddle's handle (its second sub-mesh); null: plain wood.
    MaterialRef handleMaterial;
    // Multiplies the material's colour for this renderer alone (fading a quad, flashing a ball).
    Color tint{1.0f};
    bool castShadow = true;
    bool receiveShadow = true;
    // Turns the mesh to face the camera every frame (particles, glows); keeps the object's roll.
    bool billboard = false;
    // Among transparent renderers at the same distance, higher draws later (on top).
    int sortingOrder = 0;
    // Pixels; 0 is off. Drawn at least this wide on screen, however far or small the window: a
    // small fast thing (the ball) stays readable. Drawing only; bounds and physics keep the size.
    float minScreenSize = 0.0f;
    // Renderers with a seeThroughOpacity below 1 turn see-through while they cover this one.
    bool keepVisible = false;
    // Below 1: the opacity this renderer fades to while it lies in front of a keepVisible one on
    // screen (a paddle over the ball at contact). 1 keeps it as its material says.
    float seeThroughOpacity = 1.0f;

    // The renderer's own bookkeeping, not scene data: how far the see-through fade has gone (0..1).
    float seeThroughAmount = 0.0f;
    // Also the renderer's: the matrix it was last drawn with and for how many frames in a row it
    // stayed so. A shadow caster held still long enough goes into the light's kept static shadows.
    Mat4 drawnModel{0.0f};
    int stillFrames = 0;

    static void reflect(TypeBuilder<MeshRenderer>& t);

    void onCreate() override;

    // The material of sub-mesh `index`, never null (falls back to the defaults).
    const Material& materialFor(std::size_t index) const;
    // A copy of the shared material that only this renderer uses from now on (made on first call),
    // for per-object changes; later calls return the same copy.
    Material& instanceMaterial();
    // Object transform times the size, without billboarding.
    Mat4 localToWorldMatrix() const;
    // The mesh's bounds in world space (without billboarding).
    Bounds worldBounds() const;

  private:
    MaterialRef instance_;  // the copy instanceMaterial made, while `material` still is it
};

// The wood of paddle handles that name no material.
MaterialRef handleWoodMaterial();

}  // namespace engine
