#pragma once

#include "platform/core/runtime.h"

namespace engine {

// A scene renderer whose frame comes in two halves, so the window can leave a still picture alone:
// prepare() works out on the CPU what the frame shows and whether that differs from the picture
// last drawn; render() then draws it, or puts the kept picture back when nothing changed.
class SceneRenderer : public FrameStage {
  public:
    // True when the 3D picture differs from the one last rendered (or none was).
    virtual bool prepare(Runtime& runtime) = 0;
    // Into the back buffer; after prepare() in the same frame.
    virtual void render(Runtime& runtime) = 0;
    void draw(Runtime& runtime) override {
        prepare(runtime);
        render(runtime);
    }
};

}  // namespace engine
