#include "app/game_setup.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/components.h"
#include "app/environment.h"
#include "app/run_files.h"
#include "career/level_manager.h"
#include "match/pro_play.h"
#include "platform/core/exit_status.h"
#include "platform/core/log.h"
#include "platform/core/player_notices.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input.h"
#include "platform/ui/localization.h"
#include "platform/ui/ui_system.h"
#include "state/game_manager.h"
#include "state/preferences.h"
#include "state/settings.h"

namespace app {
namespace {

// Scripts are a few hundred lines; anything this large is the wrong file.
constexpr std::size_t kMaxScriptBytes = 4u << 20;

engine::ScriptStep autoplayOn(engine::ScriptContext& ctx) {
    if (auto* s = ctx.runtime().findService<AutoplaySwitch>()) s->set(ctx.runtime(), true);
    return engine::ScriptStep::Next;
}

engine::ScriptStep autoplayOff(engine::ScriptContext& ctx) {
    if (auto* s = ctx.runtime().findService<AutoplaySwitch>()) s->set(ctx.runtime(), false);
    return engine::ScriptStep::Next;
}

std::string sceneNames(const engine::BuildList& list) {
    std::vector<const engine::BuildEntry*> entries;
    for (const auto& e : list.entries()) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->position < b->position; });
    std::string names;
    for (const auto* e : entries) names += (names.empty() ? "" : ", ") + e->name;
    return names;
}

// How many levels the match scene lists: its objects are built (none of their code runs) and
// dropped again. 0 when it has no level manager; nullopt with `error` when it cannot be built.
std::optional<std::size_t> levelCount(engine::Runtime& rt, std::string& error) {
    const engine::BuildEntry* match = rt.buildList().find("GamePlay");
    if (!match) return 0;
    auto scene = engine::SceneLoader::fromFile(rt, match->file, error);
    if (!scene) return std::nullopt;
    for (const auto& o : scene->objects)
        if (const auto* manager = o->getComponent<LevelManager>()) return manager->Levels.size();
    return 0;
}

}  // namespace

const engine::ScriptCommandTable& gameScriptCommands() {
    static const engine::ScriptCommandTable table = [] {
        engine::ScriptCommandTable t = engine::ScriptCommandTable::standard();
        t.add({"autoplay on", "autoplay on", {}, {}, autoplayOn});
        t.add({"autoplay off", "autoplay off", {}, {}, autoplayOff});
        return t;
    }();
    return table;
}

std::unique_ptr<engine::Runtime> startRuntime(const Options& options, bool headless,
                                              const std::filesystem::path& assetRoot) {
    registerComponents();
    // A player's terminal shows what concerns the player; the game's diagnostics with --verbose.
    engine::log::setQuiet(!options.verbose);
    pro_play::setTracing(environment("TRACE").has_value());
    // Headless, nothing ever draws the scene (no window opens later).
    auto rt = std::make_unique<engine::Runtime>(
        engine::Runtime::Options{options.seed, headless, /*watched=*/!headless});
    rt->setScreenSize({static_cast<float>(options.width), static_cast<float>(options.height)});
    rt->setAssetRoot(assetRoot);
    return rt;
}

SavedStores::SavedStores(engine::Runtime& rt, const std::filesystem::path& dataDir,
                         std::optional<Language> lang) {
    auto& saves = rt.setService(std::make_shared<engine::KeyValueStore>(dataDir));
    saves_ = &saves;
    // The saved preferences are the store's one user; they let go of it before the runtime ends.
    Preferences::attach(&saves);
    // The game's own options live in a second file beside the preferences.
    settings_ = std::make_unique<engine::KeyValueStore>(dataDir, "settings.json");
    // The player hears of a failed save once per cause, in their language; the terminal has the
    // file and the reason. The game goes on, its progress in memory.
    if (!rt.findService<engine::PlayerNotices>())
        rt.setService(std::make_shared<engine::PlayerNotices>());
    auto tell = [&rt](engine::KeyValueStore::SaveFailure why) {
        using F = engine::KeyValueStore::SaveFailure;
        auto* notices = rt.findService<engine::PlayerNotices>();
        if (!notices) return;
        // Each catalogue key stays one literal, or the catalogue check cannot find it.
        // clang-format off
        switch (why) {
            case F::DiskFull:
                notices->post(engine::trKey("无法保存进度：磁盘已满。请腾出空间，否则退出后本次的进度会丢失。"), {}, "save:disk-full");
                break;
            case F::NotWritable:
                notices->post(engine::trKey("无法保存进度：存档文件夹不可写入。请检查它的权限，否则退出后本次的进度会丢失。"), {}, "save:not-writable");
                break;
            case F::HeldElsewhere:
                notices->post(engine::trKey("无法保存进度：另一个游戏正在使用存档。请关闭另一个游戏后重新启动，否则退出后本次的进度会丢失。"), {}, "save:held-elsewhere");
                break;
            case F::None:
            case F::Other:
                notices->post(engine::trKey("无法保存进度，退出后本次的进度会丢失。"), {}, "save:other");
                break;
        }
        // clang-format on
    };
    saves.onSaveFailed(tell);
    settings_->onSaveFailed(tell);
    Settings::attach(settings_.get());
    // Over what was loaded, and not saved: a later choice in the settings panel still is.
    if (lang) Settings::Instance().languageForThisRun(*lang);
}

int SavedStores::failedSaves() const {
    return (saves_ ? saves_->failedSaves() : 0) + (settings_ ? settings_->failedSaves() : 0);
}

SavedStores::~SavedStores() {
    Settings::attach(nullptr);
    Preferences::attach(nullptr);
}

int checkAgainstGame(engine::Runtime& rt, const Options& options, std::string& error) {
    if (!rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json")) return engine::kExitError;
    if (!options.scene.empty() && !rt.buildList().find(options.scene)) {
        error = "--scene \"" + options.scene +
                "\" is not a scene of the game; the scenes are: " + sceneNames(rt.buildList());
        return engine::kExitBadCommandLine;
    }
    if (!options.level) return engine::kExitDone;
    const auto levels = levelCount(rt, error);
    if (!levels) {
        error = "cannot check --level: " + error;
        return engine::kExitError;
    }
    if (*levels > 0 && static_cast<std::size_t>(*options.level) > *levels) {
        error = "--level " + std::to_string(*options.level) +
                " is beyond the last level: the levels are 1 to " + std::to_string(*levels);
        return engine::kExitBadCommandLine;
    }
    return engine::kExitDone;
}

void applyToGameState(const Options& options) {
    GameManager& game = GameManager::Instance();
    game.Dificullity = options.difficulty;
    game.pro = options.pro || Settings::Instance().pro();
    if (options.level) game.CurrentLevel = *options.level;
}

AutoplaySwitch& installAutoplay(engine::Runtime& rt, const Options& options) {
    auto& autoplay = rt.setService(std::make_shared<AutoplaySwitch>());
    autoplay.on = options.autoplay;
    autoplay.still = options.stillPlayer;
    rt.addStage(&autoplay);
    return autoplay;
}

std::unique_ptr<engine::InputStage> installInput(engine::Runtime& rt) {
    auto& input = rt.setService(std::make_shared<engine::Input>());
    auto stage = std::make_unique<engine::InputStage>(input);
    rt.addStage(stage.get());
    engine::installUi(rt);  // after the input stage: it reads this frame's pointer
    // A developer's way to look at a language without choosing it in the game: TT_LANG=en.
    if (const auto code = environment("LANG"); code && !code->empty()) {
        std::string error;
        if (!engine::useLanguage(rt.assetRoot() / "lang", *code, &error))
            engine::log::warning("TT_LANG: " + error);
    }
    return stage;
}

std::optional<engine::Script> loadScript(const std::string& file, std::string& error) {
    std::string text;
    if (!readInputFile(file, kMaxScriptBytes, text, error)) {
        error = "--script: " + error;
        return std::nullopt;
    }
    return engine::parseScript(text, file, error, gameScriptCommands());
}

engine::ScriptSource* addScriptSource(engine::InputStage& inputStage,
                                      std::optional<engine::Script> script) {
    if (!script) return nullptr;
    return &inputStage.addSource(std::make_unique<engine::ScriptSource>(std::move(*script)));
}

std::string firstSceneName(const Options& options) {
    if (options.scene.empty() && (options.autoplay || options.matches)) return "GamePlay";
    return options.scene;
}

std::string startFirstScene(engine::Runtime& rt, const Options& options) {
    const std::string first = firstSceneName(options);
    const bool started = !first.empty() ? rt.loadScene(first) : rt.loadScene(0);
    if (started && rt.scenesLoaded() > 0) return "";
    return "could not start scene \"" + (first.empty() ? "(build position 0)" : first) + "\"";
}

}  // namespace app
