// The settings panel in the shipped scenes (its controls change the settings and show them, the
// back key closes it before anything else), what the settings put in force, a damaged file, and
// a player's run through the binary.
#include "state/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/adaptive_resolution.h"
#include "app/components.h"
#include "app/game_app.h"
#include "app/game_process.h"
#include "app/settings_binding.h"
#include "menu/settings_panel.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/physics/physics_world.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace fs = std::filesystem;

namespace {

// The fixed step of the tests: run(6) moves 0.1 s on, run(30) half a second.
constexpr float kFrame = 1.0f / 60.0f;
// Ends with a slash, so a control such as Music/Switch is appended as it stands.
const std::string kCard = "SettingsCanvas/Panel/Card/";

// Settings on a settings.json of their own, in a fresh folder.
class SettingsFolder {
  public:
    // The process id and the test's name are part of the folder name, so tests running side by
    // side in separate processes do not share a settings.json. No store is attached yet.
    SettingsFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tt_settings_" + std::to_string(::getpid()) + "_" +
                                            info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir_);
        // Creates parents too: the names of a parameterized test contain slashes, which turn into
        // nested folders here.
        fs::create_directories(dir_);
    }
    // Detaches the store before its folder goes.
    ~SettingsFolder() {
        close();
        fs::remove_all(dir_);
    }
    // Left to the test rather than done in the constructor, so that a test can first put a
    // settings.json of its own in dir(). Opening again replaces the store on the same folder.
    void open() {
        close();
        store_ = std::make_unique<engine::KeyValueStore>(dir_, "settings.json");
        // Settings gets a plain pointer; store_ stays the owner.
        Settings::attach(store_.get());
    }
    // Settings is detached before the store is destroyed, or it would be left pointing at a dead
    // store. With no store open this only detaches again.
    void close() {
        Settings::attach(nullptr);
        store_.reset();
    }
    // Reads the file itself, not the store, so a value counts only once it has reached the disk. A
    // missing or cut-off file makes parse throw, which fails the test.
    nlohmann::json saved() const {
        std::ifstream in(dir_ / "settings.json");
        return nlohmann::json::parse(in);
    }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
    std::unique_ptr<engine::KeyValueStore> store_;
};

// A shipped scene headless, with input and the UI, on fresh settings.
class ShippedScene : public ::testing::Test {
  protected:
    // The settings are opened before any scene loads, so the scene's components meet the defaults
    // and not what an earlier test left behind.
    void SetUp() override {
        app::registerComponents();
        settings.open();
        rt.setAssetRoot(app::findAssetRoot());
        engine::PhysicsWorld::install(rt);
        engine::AudioSystem::install(rt);
        rt.addStage(&inputStage);
        engine::installUi(rt);
        ASSERT_TRUE(rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"));
    }
    // The stage is declared after the runtime and so is destroyed first; it has to be taken out
    // before that.
    void TearDown() override { rt.removeStage(&inputStage); }

    // A failed ASSERT leaves only this helper, not the test that called it; the next at() on a
    // missing object then throws and ends the test.
    void load(const char* scene) {
        ASSERT_TRUE(rt.loadScene(scene));
        run(2);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) rt.frame(kFrame);
    }
    // Returns a reference, so there is no null to hand back, and ASSERT works only in functions
    // returning void. The EXPECT records the path and the throw ends the test.
    engine::SceneObject& at(const std::string& path) {
        engine::SceneObject* o = rt.findByPath(path);
        EXPECT_TRUE(o) << path;
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    void click(const std::string& path) {
        auto* b = at(path).getComponent<engine::Button>();
        ASSERT_TRUE(b) << path;
        b->click();
    }
    // Also used for objects that should be hidden, so findByPath has to find inactive ones too; a
    // wrong path throws instead of passing as hidden.
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    std::string label(const std::string& path) {
        return at(path).getComponentInChildren<engine::Text>()->text;
    }
    engine::Color colour(const std::string& path) {
        return at(path).getComponent<engine::Image>()->color;
    }
    // The component sits on the canvas, while what opens and closes is the Panel object below it,
    // so it can be reached when the panel is closed.
    SettingsPanel& panel() { return *at("SettingsCanvas").getComponent<SettingsPanel>(); }
    // Opens the panel the way a player reaches it in that scene.
    void openPanel(const std::string& scene) {
        if (scene == "GamePlay") {
            // In a match the settings button is on the pause panel, so the game is paused first
            // and gets a frame before the second click.
            click("Canvas/PauseButton");
            run(1);
            ASSERT_TRUE(shown("MatchPanels/PausePanel"));
            click("MatchPanels/PausePanel/Card/SettingsButton");
        } else {
            click("Canvas/Menu/Settings");
        }
        run(1);
        ASSERT_TRUE(shown("SettingsCanvas/Panel"));
    }
    // Holds the key for the given number of frames, then runs one with it released, so the next
    // call is a new press. tapBack(20) holds it for a third of a second.
    void tapBack(int heldFrames = 1) {
        input.pressKey(engine::kBackKey);
        run(heldFrames);
        input.releaseKey(engine::kBackKey);
        run(1);
    }

    // The order of these members matters: the initializers run from top to bottom, so input needs
    // rt and inputStage needs input. Destruction goes the other way, so the settings store
    // outlives the runtime and its scene objects.
    SettingsFolder settings;
    engine::Runtime rt;
    engine::Input& input = rt.setService(std::make_shared<engine::Input>());
    engine::InputStage inputStage{input};
};

class SettingsPanelIn : public ShippedScene, public ::testing::WithParamInterface<const char*> {};

// The steps run on one panel and build on each other, so their order is part of the test. Expected
// values later on depend on all the clicks before them.
TEST_P(SettingsPanelIn, ItsControlsChangeTheSettingsAndShowThem) {
    load(GetParam());
    openPanel(GetParam());
    const Settings& s = Settings::Instance();
    SettingsPanel& p = panel();
    // A fresh file gives the defaults: music on (开), volume 0.8, automatic quality.
    EXPECT_EQ(label(kCard + "Music/Switch"), "开");
    EXPECT_FLOAT_EQ(at(kCard + "Music/Volume").getComponent<engine::Slider>()->value, 0.8f);
    EXPECT_EQ(colour(kCard + "Quality/Automatic"), p.ChosenColor);

    struct Step {
        std::string control;  // clicked; a slider is set to 0.3
        std::function<bool()> holds;
        std::string widget;  // its look afterwards: a switch's text, or an option's colour
        std::string text;
    };
    // Two rows look beyond the control they click. Quality/High checks that Quality/Low loses the
    // chosen colour, so only one of the two stays marked. Music/Switch comes twice, off and on
    // again. After English is chosen the switches are still expected to read 开 and 关: no
    // SettingsBinding exists in this fixture to change the language.
    const Step steps[] = {
        {"Music/Switch", [&] { return !s.musicOn(); }, "Music/Switch", "关"},
        {"Music/Volume", [&] { return s.musicVolume() == 0.3f; }, "", ""},
        {"Sound/Switch", [&] { return !s.soundOn(); }, "Sound/Switch", "关"},
        {"Sound/Volume", [&] { return s.soundVolume() == 0.3f; }, "", ""},
        {"Language/English", [&] { return s.language() == Language::English; }, "Language/English",
         "chosen"},
        {"Quality/Low", [&] { return s.quality() == PictureQuality::Low; }, "Quality/Low",
         "chosen"},
        {"Quality/High", [&] { return s.quality() == PictureQuality::High; }, "Quality/Low",
         "other"},
        {"Fps/Switch", [&] { return s.showFps(); }, "Fps/Switch", "开"},
        {"FullScreen/Switch", [&] { return s.fullScreen(); }, "FullScreen/Switch", "开"},
        {"Music/Switch", [&] { return s.musicOn(); }, "Music/Switch", "开"},
    };
    for (const Step& step : steps) {
        // The control's own type decides the action: one without a slider gives null here and is
        // clicked.
        if (auto* slider = at(kCard + step.control).getComponent<engine::Slider>()) {
            slider->setValue(0.3f);  // as a drag does: through its bindings
        } else {
            click(kCard + step.control);
        }
        EXPECT_TRUE(step.holds()) << step.control;
        // These two words stand for colours and are not label texts. The volume rows have an empty
        // widget and skip the check of the look.
        if (step.text == "chosen" || step.text == "other") {
            EXPECT_EQ(colour(kCard + step.widget),
                      step.text == "chosen" ? p.ChosenColor : p.OptionColor)
                << step.control;
        } else if (!step.widget.empty()) {
            EXPECT_EQ(label(kCard + step.widget), step.text) << step.control;
        }
    }
    // Music was clicked twice and is on, Sound once and is off, so both switch colours are seen.
    EXPECT_EQ(colour(kCard + "Music/Switch"), p.OnColor);
    EXPECT_EQ(colour(kCard + "Sound/Switch"), p.OffColor);

    // Everything is saved as whole numbers: a switch as 0 or 1, a volume in percent (0.3 becomes
    // 30), English as 1 and High as 2. The fallback of -1 makes a missing key fail even where 0 is
    // expected.
    const nlohmann::json saved = settings.saved();
    EXPECT_EQ(saved.value("music", -1), 1);
    EXPECT_EQ(saved.value("musicVolume", -1), 30);
    EXPECT_EQ(saved.value("sound", -1), 0);
    EXPECT_EQ(saved.value("language", -1), 1);
    EXPECT_EQ(saved.value("quality", -1), 2);
    EXPECT_EQ(saved.value("showFps", -1), 1);
    EXPECT_EQ(saved.value("fullScreen", -1), 1);

    // A change made elsewhere (F3, another panel) shows at once.
    Settings::Instance().showFps(false);
    Settings::Instance().soundVolume(0.9f);
    // No frame has run since the change, so the panel must have heard of it directly and not by
    // looking once a frame.
    EXPECT_EQ(label(kCard + "Fps/Switch"), "关");
    EXPECT_FLOAT_EQ(at(kCard + "Sound/Volume").getComponent<engine::Slider>()->value, 0.9f);

    click(kCard + "Back");
    EXPECT_FALSE(shown("SettingsCanvas/Panel"));
    EXPECT_FALSE(p.isOpen());
}

// The value is both the scene to load and what openPanel uses to choose the way in.
INSTANTIATE_TEST_SUITE_P(Scenes, SettingsPanelIn, ::testing::Values("MainMenu", "GamePlay"));

// If the held press were acted on again once the panel had closed, the exit dialog would be open
// after the 20 frames. The second, separate press shows that the dialog does open when it should.
TEST_F(ShippedScene, TheBackKeyClosesTheMenusPanelFirstOncePerPress) {
    load("MainMenu");
    openPanel("MainMenu");
    tapBack(20);  // a long press: the press that closed the panel does nothing more
    EXPECT_FALSE(shown("SettingsCanvas/Panel"));
    EXPECT_TRUE(shown("Canvas/Menu"));
    EXPECT_FALSE(shown("ExitCanvas/ExitDialog"));
    tapBack();
    EXPECT_TRUE(shown("ExitCanvas/ExitDialog")) << "with the panel gone the menu's own back";
}

// Three layers lie on each other here: match, pause panel, settings. The first press may take away
// only the top one.
TEST_F(ShippedScene, TheBackKeyClosesTheMatchsPanelBeforeTheExitDialog) {
    load("GamePlay");
    openPanel("GamePlay");
    tapBack(20);
    EXPECT_FALSE(shown("SettingsCanvas/Panel"));
    EXPECT_TRUE(shown("MatchPanels/PausePanel")) << "back on the pause panel it came from";
    EXPECT_FALSE(shown("ExitCanvas/GameExit"));
    tapBack();
    EXPECT_TRUE(shown("ExitCanvas/GameExit"));
}

// The binding with no window: the audio channels, the overlay, the picture and the language
// follow the settings; the focus holds the sound.
class Binding : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.open();
        rt.setAssetRoot(app::findAssetRoot());
        rt.addStage(&inputStage);
    }
    // The language is set for the whole process and not for one runtime, so a test that switched
    // to English would pass it on to the next one.
    void TearDown() override {
        rt.removeStage(&inputStage);
        engine::useLanguage(rt.assetRoot() / "lang", "zh");
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) rt.frame(kFrame);
    }

    SettingsFolder settings;
    engine::Runtime rt;
    engine::AudioSystem& audio = engine::AudioSystem::install(rt);
    engine::Input& input = rt.setService(std::make_shared<engine::Input>());
    engine::InputStage inputStage{input};
    engine::DiagnosticsOverlay overlay;
    int pictures = 0;
    app::AdaptiveResolution adaptive{
        [this](const app::AdaptiveResolution::Picture&) { ++pictures; }};
};

TEST_F(Binding, PutsTheSettingsInForceNowAndOnEveryChange) {
    Settings& s = Settings::Instance();
    // Set before the binding exists, to show that it applies settings already in force and not
    // only later changes.
    s.showFps(true);
    s.quality(PictureQuality::Low);
    auto& source = rt.createObject("Music").addComponent<engine::AudioSource>();
    source.music = true;
    source.loop = true;
    source.volume = 0.5f;
    source.clip = engine::makeSilentClip("music.wav", 1.0);
    source.play();
    auto& fx = rt.createObject("Fx").addComponent<engine::AudioSource>();
    fx.clip = engine::makeSilentClip("hit.wav", 1.0);
    fx.play();
    // Gives the volume of the voice playing this source, or -1 when there is none, so a sound that
    // has ended is not mistaken for a muted one at 0.
    auto volumeOf = [&](const engine::AudioSource& src) {
        for (const auto& v : audio.voices())
            if (v.source == &src) return v.volume;
        return -1.0f;
    };

    app::SettingsBinding binding(rt, nullptr, &overlay, &adaptive, rt.assetRoot());
    // The source's own volume times that of its channel: 0.5 * 0.8 = 0.4. The effect is not marked
    // as music and follows the sound volume instead, which starts at 1.
    EXPECT_FLOAT_EQ(volumeOf(source), 0.5f * 0.8f) << "the saved music volume, at once";
    EXPECT_FLOAT_EQ(volumeOf(fx), 1.0f);
    EXPECT_TRUE(overlay.visible());
    EXPECT_EQ(adaptive.mode(), app::AdaptiveResolution::Mode::Low);

    s.musicOn(false);
    EXPECT_FLOAT_EQ(volumeOf(source), 0.0f) << "a mute is heard at once, not a frame later";
    s.soundVolume(0.25f);
    EXPECT_FLOAT_EQ(volumeOf(fx), 0.25f);
    s.musicOn(true);
    s.musicVolume(0.5f);
    // Both changes count: 0.5 of the source times the new 0.5 is 0.25. The sound volume set just
    // before has no part in it.
    EXPECT_FLOAT_EQ(volumeOf(source), 0.25f);
    s.soundOn(false);
    EXPECT_FLOAT_EQ(volumeOf(fx), 0.0f);
    s.quality(PictureQuality::Automatic);
    EXPECT_EQ(adaptive.mode(), app::AdaptiveResolution::Mode::Automatic);
    s.showFps(false);
    EXPECT_FALSE(overlay.visible());
    s.language(Language::English);
    EXPECT_EQ(engine::currentLanguage(), "en");
    s.language(Language::Chinese);
    EXPECT_EQ(engine::currentLanguage(), "zh");

    // F3 toggles the overlay itself; the setting follows, and is saved.
    overlay.setVisible(true);
    // This direction gets a frame to take effect, while the changes above were checked with none.
    run(1);
    EXPECT_TRUE(s.showFps());
    EXPECT_EQ(settings.saved().value("showFps", -1), 1);
    source.stop();
    fx.stop();
}

TEST_F(Binding, LeavingTheWindowHoldsTheSoundUntilTheGameIsBack) {
    // The window, the overlay and the resolution may all be null; the binding then still handles
    // the sound.
    app::SettingsBinding binding(rt, nullptr, nullptr, nullptr, rt.assetRoot());
    auto& source = rt.createObject("Music").addComponent<engine::AudioSource>();
    source.clip = engine::makeSilentClip("music.wav", 1.0);
    source.play();
    // A tenth of a second of the one-second clip. The whole test plays about 0.2 s of it, so the
    // clip cannot end by itself and pass for a held one.
    run(6);
    input.setFocused(false);
    run(1);  // the window's event reaches the next frame's input
    EXPECT_TRUE(audio.suspended());
    const float held = source.time();
    EXPECT_LT(held, 0.15f);
    // Half a second, which would show clearly in the source's time if it were still playing.
    run(30);
    EXPECT_FLOAT_EQ(source.time(), held);
    audio.setPaused(false);  // the menu's start clears the game's pause: the focus still holds
    run(6);
    EXPECT_FLOAT_EQ(source.time(), held);
    input.setFocused(true);
    // One frame for the focus to arrive and six that play, 0.1 s in all. The tolerance of 0.02 is
    // a little more than one frame.
    run(7);
    EXPECT_FALSE(audio.suspended());
    EXPECT_NEAR(source.time(), held + 0.1f, 0.02f);
    source.stop();
}

// The first start takes the system's language and saves it; a saved choice is kept.
TEST_F(Binding, TheFirstStartSpeaksTheSystemsLanguage) {
    // Copied into a string at once, because the setenv below may make the pointer from getenv
    // invalid.
    const char* before = std::getenv("LC_ALL");
    const std::optional<std::string> kept =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("LC_ALL", "en_GB.UTF-8", 1);
    ASSERT_FALSE(Settings::Instance().languageChosen());
    {
        // The block ends the binding's life, so the second one below acts as another start on the
        // same settings.
        app::SettingsBinding binding(rt, nullptr, nullptr, nullptr, rt.assetRoot());
        EXPECT_EQ(Settings::Instance().language(), Language::English);
        EXPECT_EQ(engine::currentLanguage(), "en");
        EXPECT_EQ(settings.saved().value("language", -1), 1);
    }
    // LC_ALL still names English, so the second start would go back to it if it ignored the saved
    // choice.
    Settings::Instance().language(Language::Chinese);
    {
        app::SettingsBinding binding(rt, nullptr, nullptr, nullptr, rt.assetRoot());
        EXPECT_EQ(Settings::Instance().language(), Language::Chinese) << "the player's choice";
    }
    // The environment belongs to the whole process. A variable that was not set is removed again,
    // not left empty.
    if (kept)
        ::setenv("LC_ALL", kept->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST(SettingsFile, ADamagedFileGivesTheDefaultsAndIsSetAside) {
    SettingsFolder folder;
    // Cut off inside the second key. The "music": 0 before it is readable, yet musicOn() must be
    // true below: nothing is taken from a damaged file. The temporary stream closes at the end of
    // this statement, before the store opens.
    std::ofstream(folder.dir() / "settings.json") << "{\"music\": 0, \"musicVol";
    folder.open();
    const Settings& s = Settings::Instance();
    EXPECT_TRUE(s.musicOn());
    EXPECT_FLOAT_EQ(s.musicVolume(), 0.8f);
    EXPECT_FALSE(s.languageChosen());
    EXPECT_EQ(s.quality(), PictureQuality::Automatic);
    int damaged = 0;
    // rfind from position 0 tests for a prefix, and each match adds 1. Whatever follows the prefix
    // does not matter.
    for (const auto& e : fs::directory_iterator(folder.dir()))
        damaged += e.path().filename().string().rfind("settings.json.damaged-", 0) == 0;
    EXPECT_EQ(damaged, 1) << "kept aside, not thrown away";
    Settings::Instance().soundOn(false);
    EXPECT_EQ(folder.saved().value("sound", -1), 0) << "and the next change saves a good file";
}

// A player's run: the gear on the menu, the music switch, Escape; the choice is in the file.
TEST(SettingsRun, TheMenusPanelSavesTheMusicSwitchAndClosesOnEscape) {
    app_test::TestDir dir;
    const std::string script = dir.write("settings.txt", R"(
expect scene MainMenu
click Canvas/Menu/Settings
frames 1
expect active SettingsCanvas/Panel
click SettingsCanvas/Panel/Card/Music/Switch
frames 1
key tap Escape
frames 3
expect inactive SettingsCanvas/Panel
expect inactive ExitCanvas/ExitDialog
expect active Canvas/Menu
)");
    // A failed expect would end the run with status 3 and name the script line in err, which is
    // why err is printed.
    const app_test::GameRun run = app_test::runGame(dir, "--headless --script " + script);
    ASSERT_EQ(run.status, 0) << run.err;
    // runGame puts the saves in dir/data. The process has ended by now, so this is what a next
    // start would find.
    std::ifstream in(dir / "data" / "settings.json");
    const nlohmann::json saved = nlohmann::json::parse(in);
    EXPECT_EQ(saved.value("music", -1), 0) << saved.dump();
}

}  // namespace
