#include "platform/web/web_saves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine::web {
namespace {

namespace fs = std::filesystem;

struct SaveFolder : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tt_web_saves_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
};

// What the store does on each save: a new file written beside, then renamed over the old one.
TEST_F(SaveFolder, EveryKindOfChangeIsSeenAndNothingElse) {
    write("prefs.json", "{\"coins\":50}");
    const std::string start = SaveSync::signature(dir);
    EXPECT_EQ(SaveSync::signature(dir), start) << "an unchanged folder reads the same";

    write("prefs.json.tmp", "{\"coins\":60}");  // same size, same second
    fs::rename(dir / "prefs.json.tmp", dir / "prefs.json");
    const std::string replaced = SaveSync::signature(dir);
    EXPECT_NE(replaced, start) << "a file replaced in the same second is a new node";

    fs::rename(dir / "prefs.json", dir / "prefs.json.damaged-1");  // a damaged file set aside
    EXPECT_NE(SaveSync::signature(dir), replaced);

    EXPECT_EQ(SaveSync::signature(dir / "none"), "") << "no folder yet: nothing to write";
}

}  // namespace
}  // namespace engine::web
