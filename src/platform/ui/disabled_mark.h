// Shows an object (a padlock, a veil) while the button on this object is greyed out, and hides
// it while the button takes clicks, so scene data can mark locked controls without code.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class DisabledMark : public Component {
  public:
    Ref<SceneObject> mark;

    void onStart() override { follow(); }
    void onLateUpdate() override { follow(); }

    static void reflect(TypeBuilder<DisabledMark>& t) { t.field("mark", &DisabledMark::mark); }

  private:
    void follow();
};

}  // namespace engine
