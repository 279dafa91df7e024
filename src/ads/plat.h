// A channel switch: the object carrying it stays visible only on the DREX channel. It decides
// once, at its start; the router must exist by then.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class plat : public engine::Component {
  public:
    void onStart() override;
    static void reflect(engine::TypeBuilder<plat>&) {}

  private:
    engine::Ref<engine::SceneObject> self;
};
