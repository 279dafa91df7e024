#include "career/level_select.h"

#include "platform/core/player_notices.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/ui/localization.h"
#include "state/game_manager.h"
#include "state/preferences.h"

void LevelSelect::onStart() {
    if (FillBar) FillBar->value = 0.0f;
    LevelStatus();
}

void LevelSelect::LevelStatus() {
    const int unlocked = Preferences::Instance().Level();
    for (std::size_t i = 0; i < LevelButtons.size(); ++i)
        if (static_cast<int>(i) >= unlocked && Locked && LevelButtons[i])
            LevelButtons[i]->interactable = false;
}

void LevelSelect::onUpdate() {
    // The back key leads back to the menu here too, as on every other screen; not while a level
    // loads, which would be left half started.
    auto* input = runtime().findService<engine::Input>();
    const bool loading = async || (Load_Screen && Load_Screen->activeSelf());
    if (input && input->getKeyDown(engine::kBackKey) && !loading) {
        BackBtn();
        return;
    }
    if (async && FillBar) FillBar->value = async->progress() >= 0.9f ? 1.0f : async->progress();
}

void LevelSelect::PlayLevel(int level) {
    GameManager::Instance().CurrentLevel = level;
    GameManager::Instance().SessionStatus = 1;
    if (Load_Screen) Load_Screen->setActive(true);
    startRoutine(LevelStart());
}

engine::Routine LevelSelect::LevelStart() {
    async = runtime().loadSceneAsync(2);
    if (Load_Screen) Load_Screen->setActive(true);
    // A named awaiter: GCC 12 can destroy temporaries of a co_await expression twice, which would
    // release the captured load operation once too often.
    engine::wait_until loaded([op = async] { return op->isDone(); });
    co_await loaded;
    if (!async->failed()) co_return;
    // The scene error is on the terminal; the player is told and is back on the level list.
    const std::string scene = async->sceneName();
    async.reset();
    if (Load_Screen) Load_Screen->setActive(false);
    if (FillBar) FillBar->value = 0.0f;
    if (auto* notices = runtime().findService<engine::PlayerNotices>())
        notices->post(engine::trKey("无法载入“{0}”，已返回。请重新安装游戏。"), {scene});
}

void LevelSelect::BackBtn() { runtime().loadScene(0); }
void LevelSelect::GameQuit() { runtime().quit(0); }

void LevelSelect::reflect(engine::TypeBuilder<LevelSelect>& t) {
    t.field("Load_Screen", &LevelSelect::Load_Screen);
    t.field("Locked", &LevelSelect::Locked);
    t.field("LevelButtons", &LevelSelect::LevelButtons);
    t.field("FillBar", &LevelSelect::FillBar);
    t.op("PlayLevel", &LevelSelect::PlayLevel);
    t.op("BackBtn", &LevelSelect::BackBtn);
    t.op("GameQuit", &LevelSelect::GameQuit);
}

void loadingAnimation::onStart() {
    text_ = object().getComponentRef<engine::Text>();
    invokeRepeating("AddDot", 0.0f, kStep);
}

void loadingAnimation::AddDot() {
    num_dots += 1;
    dots_.clear();
    if (num_dots >= 5)
        num_dots = 0;
    else
        dots_.assign(static_cast<std::size_t>(num_dots), '.');
    // The dots follow the translated word: "Loading..." rather than a key no catalogue knows.
    if (text_) text_->text = engine::tr(Loading_text) + dots_;
}

void loadingAnimation::reflect(engine::TypeBuilder<loadingAnimation>& t) {
    t.field("Loading_text", &loadingAnimation::Loading_text);
    t.op("AddDot", &loadingAnimation::AddDot);
}
