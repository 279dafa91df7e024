// The level-select screen: one button per level, those past the highest unlocked one disabled,
// and a loading screen whose bar follows the match scene's background load. And the loading
// screens' dots.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

class LevelSelect : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> Load_Screen;
    bool Locked = true;
    std::vector<engine::Ref<engine::Button>> LevelButtons;
    std::shared_ptr<engine::SceneLoadOperation> async;
    engine::Ref<engine::Slider> FillBar;

    void onStart() override;
    void onUpdate() override;
    // Starts level `level` (1-based): the match scene loads in the background.
    void PlayLevel(int level);
    void BackBtn();
    void GameQuit();

    static void reflect(engine::TypeBuilder<LevelSelect>& t);

  private:
    void LevelStatus();
    engine::Routine LevelStart();
};

class loadingAnimation : public engine::Component {
  public:
    std::string Loading_text;

    static constexpr float kStep = 0.3f;

    void onStart() override;
    void AddDot();

    static void reflect(engine::TypeBuilder<loadingAnimation>& t);

  private:
    engine::Ref<engine::Text> text_;
    std::string dots_;
    int num_dots = 0;
};
