// Bindings that a scene runs once when it starts, as an editor's start event would: lets scene
// data call operations of other components (set a level up, show a first panel) without a
// component of its own. Runs at this object's start, so objects earlier in the scene have
// started already.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_binding.h"

namespace engine {

class StartEvents : public Component {
  public:
    // Scene key "onStart".
    std::vector<UiBinding> calls;

    void onStart() override;

    static void reflect(TypeBuilder<StartEvents>& t) { t.field("onStart", &StartEvents::calls); }
};

}  // namespace engine
