#include "platform/core/scene_switch.h"

#include "platform/core/runtime.h"

namespace engine {

// The load itself reports an unknown position or name.
void SceneSwitch::LoadScene(int position) { runtime().loadScene(position); }
void SceneSwitch::LoadSceneNamed(const std::string& name) { runtime().loadScene(name); }

void SceneSwitch::reflect(TypeBuilder<SceneSwitch>& t) {
    t.op("LoadScene", &SceneSwitch::LoadScene);
    t.op("LoadSceneNamed", &SceneSwitch::LoadSceneNamed);
}

void registerCoreComponents() { TypeRegistry::instance().add<SceneSwitch>("SceneSwitch"); }

}  // namespace engine
