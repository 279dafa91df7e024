// A scene change that scene data can bind to a control: loads a scene of the build list by its
// position or its name. Controls that leave a screen need no component of their own.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class SceneSwitch : public Component {
  public:
    // Replaces the current scenes with the one at `position` of the build list.
    void LoadScene(int position);
    // The same by name.
    void LoadSceneNamed(const std::string& name);

    static void reflect(TypeBuilder<SceneSwitch>& t);
};

// Registers the runtime's own components (SceneSwitch).
void registerCoreComponents();

}  // namespace engine
