// The saved preferences against a real store on disk: the 21 entries and their defaults, write-
// through of every setter, Reset(), a restart, values from an edited file, and life without a
// store.
#include "state/preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The binding keys and defaults, written out here rather than taken from the code under test.
const std::map<std::string, int> kDefaults = {
    {"level", 1},        {"coins", 0},         {"rateUs", 1},         {"ads", 0},
    {"israte", 0},       {"isSelectTable", 0}, {"isSelectRacket", 0}, {"isBuyTable1", 1},
    {"isBuyTable2", 0},  {"isBuyTable3", 0},   {"isBuyTable4", 0},    {"isBuyTable5", 0},
    {"isBuyTable6", 0},  {"isBuyRacket1", 1},  {"isBuyRacket2", 0},   {"isBuyRacket3", 0},
    {"isBuyRacket4", 0}, {"isBuyRacket5", 0},  {"isBuyRacket6", 0},   {"isBuyRacket7", 0},
    {"isBuyRacket8", 0},
};

// Each property with the key it mirrors.
struct Property {
    const char* name;
    const char* key;
    std::function<std::int32_t(const Preferences&)> get;
    std::function<void(Preferences&, std::int32_t)> set;
};

#define PROPERTY(NAME, KEY)                                                                       \
    Property {                                                                                    \
#NAME, KEY, [](const Preferences& p) { return p.NAME(); },                                \
                                                                [](Preferences & p,               \
                                                                   std::int32_t v) { p.NAME(v); } \
    }

const std::vector<Property> kProperties = {
    PROPERTY(Level, "level"),
    PROPERTY(Coins, "coins"),
    PROPERTY(RateUs, "rateUs"),
    PROPERTY(isRate, "israte"),
    PROPERTY(SelectTable, "isSelectTable"),
    PROPERTY(SelectRacket, "isSelectRacket"),
    PROPERTY(BuyTable2, "isBuyTable2"),
    PROPERTY(BuyTable3, "isBuyTable3"),
    PROPERTY(BuyTable4, "isBuyTable4"),
    PROPERTY(BuyTable5, "isBuyTable5"),
    PROPERTY(BuyTable6, "isBuyTable6"),
    PROPERTY(BuyRacket2, "isBuyRacket2"),
    PROPERTY(BuyRacket3, "isBuyRacket3"),
    PROPERTY(BuyRacket4, "isBuyRacket4"),
    PROPERTY(BuyRacket5, "isBuyRacket5"),
    PROPERTY(BuyRacket6, "isBuyRacket6"),
    PROPERTY(BuyRacket7, "isBuyRacket7"),
    PROPERTY(BuyRacket8, "isBuyRacket8"),
};

#undef PROPERTY

// Each test gets an empty data folder with a store attached, and sees every storage report.
class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::path(::testing::TempDir()) /
               ("prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir_);
        engine::log::setSink([this](engine::log::Level, std::string_view message, bool forced) {
            if (forced) reports_.emplace_back(message);
        });
        restart();
    }
    void TearDown() override {
        Preferences::attach(nullptr);
        store_.reset();
        engine::log::setSink({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // As the app does at start: a new store on the data folder, attached to the preferences. The
    // old process is gone first, and with it its lock on the folder.
    void restart() {
        Preferences::attach(nullptr);
        store_.reset();
        store_ = std::make_unique<engine::KeyValueStore>(dir_);
        Preferences::attach(store_.get());
    }

    // What is on disk, parsed from the file itself (a second store cannot list its keys).
    Json onDisk() const {
        std::ifstream in(dir_ / "prefs.json");
        std::ostringstream text;
        text << in.rdbuf();
        return Json::parse(text.str());
    }

    void writeFile(const std::string& text) const {
        fs::create_directories(dir_);
        std::ofstream(dir_ / "prefs.json", std::ios::trunc) << text;
    }

    void expectDefaults(const Preferences& prefs) const {
        for (const Property& p : kProperties)
            EXPECT_EQ(p.get(prefs), kDefaults.at(p.key)) << p.name;
    }

    fs::path dir_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::vector<std::string> reports_;
};

TEST_F(PreferencesTest, FreshStoreGivesTheDefaultsAndWritesNothing) {
    Preferences& prefs = Preferences::Instance();
    expectDefaults(prefs);
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json")) << "loading must not save";

    // The getters never go back to the store once loaded.
    store_->set("coins", 777);
    EXPECT_EQ(prefs.Coins(), 0);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(PreferencesTest, EverySetterWritesAllEntriesAndFlushes) {
    for (const Property& p : kProperties) {
        SCOPED_TRACE(p.name);
        fs::remove_all(dir_);
        restart();
        Preferences& prefs = Preferences::Instance();
        p.set(prefs, 7);
        EXPECT_EQ(p.get(prefs), 7);

        // Flushed, exactly the 21 entries, the changed one under its own key, the rest at their
        // defaults.
        std::map<std::string, int> expected = kDefaults;
        expected[p.key] = 7;
        EXPECT_EQ(onDisk(), Json(expected));
    }
    EXPECT_TRUE(reports_.empty());
}

TEST_F(PreferencesTest, ResetEmptiesTheStoreAndRestoresTheDefaults) {
    Preferences& prefs = Preferences::Instance();
    prefs.Coins(1200);
    prefs.Level(5);
    prefs.BuyRacket4(1);
    prefs.SelectRacket(3);
    store_->set("unrelated", 9);  // Reset empties the whole store, not only the 21 entries

    prefs.Reset();
    expectDefaults(prefs);
    EXPECT_EQ(onDisk(), Json::object()) << "no entries until the next change";
    EXPECT_FALSE(engine::KeyValueStore(dir_).has("coins"));  // a second copy, reading only

    prefs.isRate(1);
    std::map<std::string, int> expected = kDefaults;
    expected["israte"] = 1;
    EXPECT_EQ(onDisk(), Json(expected));
}

TEST_F(PreferencesTest, RestartKeepsTheLastSavedValues) {
    Preferences& prefs = Preferences::Instance();
    // A purchase: the coin change and the owned flag each save.
    prefs.Coins(1000);
    prefs.Coins(prefs.Coins() - 300);
    prefs.BuyTable3(1);
    prefs.SelectTable(2);
    prefs.Level(4);

    restart();
    EXPECT_EQ(prefs.Coins(), 700);
    EXPECT_EQ(prefs.BuyTable3(), 1);
    EXPECT_EQ(prefs.SelectTable(), 2);
    EXPECT_EQ(prefs.Level(), 4);
    EXPECT_EQ(prefs.BuyTable2(), 0);
    EXPECT_EQ(prefs.RateUs(), 1);
}

TEST_F(PreferencesTest, EditedSaveFileValuesArePassedThroughUnchanged) {
    // Out-of-range indexes, a negative balance, an owned flag of 2 and a missing first table: the
    // readers decide what these mean, not the preferences.
    writeFile(R"({"level": 9, "coins": -5, "isSelectTable": 99, "isSelectRacket": -1,
                  "isBuyTable2": 2, "isBuyTable1": 0, "rateUs": 0})");
    restart();
    Preferences& prefs = Preferences::Instance();
    EXPECT_EQ(prefs.Level(), 9);
    EXPECT_EQ(prefs.Coins(), -5);
    EXPECT_EQ(prefs.SelectTable(), 99);
    EXPECT_EQ(prefs.SelectRacket(), -1);
    EXPECT_EQ(prefs.BuyTable2(), 2);
    EXPECT_EQ(prefs.RateUs(), 0);
    EXPECT_EQ(prefs.BuyRacket2(), 0) << "missing entries read as their defaults";

    // The next save writes them back as they were read, the property-less entry included.
    prefs.Coins(45);
    const Json saved = onDisk();
    EXPECT_EQ(saved.size(), kDefaults.size());
    EXPECT_EQ(saved["coins"], 45);
    EXPECT_EQ(saved["isSelectTable"], 99);
    EXPECT_EQ(saved["isBuyTable2"], 2);
    EXPECT_EQ(saved["isBuyTable1"], 0);
    EXPECT_EQ(saved["level"], 9);
    EXPECT_EQ(saved["isBuyRacket1"], 1);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(PreferencesTest, SavedLevelBelowOneLoadsAsOne) {
    struct Case {
        std::string level;  // as written in the file
        std::int32_t loaded;
        std::string report;  // a part of the one report, or empty for none
    };
    const std::vector<Case> cases = {
        {"0", 1, "saved level 0 is below 1; using 1"},
        {"-7", 1, "saved level -7 is below 1"},
        {"-2147483648", 1, "saved level -2147483648 is below 1"},
        {"1", 1, ""},
        {"30", 30, ""},
        {"\"two\"", 1, "\"level\" is not a number"},  // unreadable: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        writeFile(R"({"coins": 12, "level": )" + c.level + "}");
        reports_.clear();
        restart();
        Preferences& prefs = Preferences::Instance();
        EXPECT_EQ(prefs.Level(), c.loaded);
        EXPECT_EQ(prefs.Coins(), 12);
        if (c.report.empty()) {
            EXPECT_TRUE(reports_.empty());
        } else {
            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_NE(reports_[0].find(c.report), std::string::npos) << reports_[0];
        }
        prefs.isRate(1);
        EXPECT_EQ(onDisk()["level"], c.loaded);
    }
}

// One odd value in the file costs only its own entry; the rest of the progress survives, and what
// the game does not know is still in the file after it saves.
TEST_F(PreferencesTest, OddEntryFallsBackAloneAndUnknownEntriesSurviveSaves) {
    writeFile(R"({"coins": 2.5, "level": 4, "isBuyTable3": 1, "isBuyRacket2": "yes",
                  "isSelectTable": 2, "music": "off", "volume": 0.5})");
    restart();
    Preferences& prefs = Preferences::Instance();
    EXPECT_EQ(prefs.Coins(), 0);
    EXPECT_EQ(prefs.BuyRacket2(), 0);
    EXPECT_EQ(prefs.Level(), 4);
    EXPECT_EQ(prefs.BuyTable3(), 1);
    EXPECT_EQ(prefs.SelectTable(), 2);
    EXPECT_EQ(reports_.size(), 4u) << "one line for each odd entry";
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json")) << "the file is not set aside";

    prefs.AddCoins(50);
    Json expected = kDefaults;
    expected["coins"] = 50;
    expected["level"] = 4;
    expected["isBuyTable3"] = 1;
    expected["isSelectTable"] = 2;
    expected["music"] = "off";
    expected["volume"] = 0.5;
    EXPECT_EQ(onDisk(), expected);
}

TEST_F(PreferencesTest, AddCoinsStopsAtTheLimitsInsteadOfWrapping) {
    constexpr std::int32_t kMax = INT32_MAX;
    constexpr std::int32_t kMin = INT32_MIN;
    struct Case {
        std::int32_t start;
        std::int32_t amount;
        std::int32_t result;
    };
    const std::vector<Case> cases = {
        {0, 50, 50},           {950, -300, 650},   {100, -300, -200},
        {kMax - 10, 50, kMax}, {kMax, 1000, kMax}, {kMax, kMax, kMax},
        {kMin + 5, -50, kMin}, {kMin, kMin, kMin}, {kMax, kMin, -1},
    };
    Preferences& prefs = Preferences::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
        prefs.Coins(c.start);
        prefs.AddCoins(c.amount);
        EXPECT_EQ(prefs.Coins(), c.result);
        EXPECT_EQ(onDisk()["coins"], c.result) << "saved at once";
    }
}

TEST_F(PreferencesTest, WithoutAStoreValuesLiveInMemoryAndTheLackIsReportedOnce) {
    Preferences& prefs = Preferences::Instance();
    prefs.SelectTable(3);
    Preferences::attach(nullptr);
    EXPECT_EQ(prefs.SelectTable(), 3) << "detaching keeps what is in memory";
    EXPECT_TRUE(reports_.empty());
    fs::remove_all(dir_);

    prefs.Coins(50);
    prefs.Level(2);
    EXPECT_EQ(prefs.Coins(), 50);
    EXPECT_EQ(prefs.Level(), 2);
    prefs.Reset();
    expectDefaults(prefs);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("no key-value store"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json"));

    // Attaching a store later loads from it and saves go there again.
    Preferences::attach(store_.get());
    EXPECT_EQ(prefs.SelectTable(), 3) << "the store still holds the value saved before";
    prefs.Coins(8);
    EXPECT_EQ(onDisk()["coins"], 8);
    EXPECT_EQ(reports_.size(), 1u);
}

}  // namespace
