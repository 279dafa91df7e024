// The game's own settings beside the saved preferences: settings.json in the same folder, read
// entry by entry (anything but a saved 1 leaves pro mode off), written through on a change, and
// never in the way of the preferences' own file.
#include "state/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"
#include "state/preferences.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A data folder with both stores on it, as the game opens them at its start.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::path(::testing::TempDir()) /
               ("settings-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir_);
        engine::log::setSink([](engine::log::Level, std::string_view, bool) {});
    }
    void TearDown() override {
        close();
        engine::log::setSink({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A start of the game: the old process (and its locks) gone first.
    void start() {
        close();
        prefs_ = std::make_unique<engine::KeyValueStore>(dir_);
        settings_ = std::make_unique<engine::KeyValueStore>(dir_, "settings.json");
        Preferences::attach(prefs_.get());
        Settings::attach(settings_.get());
    }
    void close() {
        Settings::attach(nullptr);
        Preferences::attach(nullptr);
        settings_.reset();
        prefs_.reset();
    }
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories(dir_);
        std::ofstream(dir_ / name, std::ios::trunc) << text;
    }
    std::optional<Json> onDisk(const std::string& name) const {
        std::ifstream in(dir_ / name);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return Json::parse(text.str());
    }

    fs::path dir_;
    std::unique_ptr<engine::KeyValueStore> prefs_, settings_;
};

struct FileCase {
    const char* label;
    const char* text;  // settings.json as found; null: none
    bool pro;
};

class SettingsFile : public SettingsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFile, OnlyASavedOneTurnsProModeOn) {
    const FileCase& c = GetParam();
    if (c.text) write("settings.json", c.text);
    start();
    EXPECT_EQ(Settings::Instance().pro(), c.pro);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsFile,
                         ::testing::Values(FileCase{"Missing", nullptr, false},
                                           FileCase{"On", R"({"pro": 1})", true},
                                           FileCase{"Off", R"({"pro": 0})", false},
                                           FileCase{"OddNumber", R"({"pro": 7})", false},
                                           FileCase{"NotANumber", R"({"pro": "yes"})", false},
                                           FileCase{"Damaged", "{\"pro\": 1", false},
                                           FileCase{"NotAnObject", "[1]", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsTest, TheSwitchIsSavedInItsOwnFileAndBothFilesKeepSaving) {
    write("prefs.json", R"({"coins": 40})");
    start();
    Settings::Instance().pro(true);
    Preferences::Instance().AddCoins(2);
    // Two stores on one folder: each holds the lock of its own file, so both write.
    ASSERT_TRUE(onDisk("settings.json"));
    EXPECT_EQ(*onDisk("settings.json"), Json::parse(R"({"pro": 1})"));
    ASSERT_TRUE(onDisk("prefs.json"));
    EXPECT_EQ((*onDisk("prefs.json"))["coins"], 42);
    EXPECT_FALSE(onDisk("prefs.json")->contains("pro")) << "the preferences keep their 21 entries";
    EXPECT_EQ(onDisk("prefs.json")->size(), 21u);

    start();
    EXPECT_TRUE(Settings::Instance().pro()) << "kept across a restart";
    EXPECT_EQ(Preferences::Instance().Coins(), 42);
    Settings::Instance().pro(false);
    EXPECT_EQ(*onDisk("settings.json"), Json::parse(R"({"pro": 0})"));
}

TEST_F(SettingsTest, ASecondCopyOfTheGameSavesNeitherFile) {
    fs::create_directories(dir_);  // so that the first copy's stores lock their files at once
    start();
    engine::KeyValueStore otherPrefs(dir_);
    engine::KeyValueStore otherSettings(dir_, "settings.json");
    otherSettings.set("pro", 1);
    EXPECT_FALSE(otherSettings.save());
    otherPrefs.set("coins", 9);
    EXPECT_FALSE(otherPrefs.save());
    EXPECT_FALSE(onDisk("settings.json"));
    EXPECT_FALSE(onDisk("prefs.json"));
}

}  // namespace
