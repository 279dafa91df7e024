// Runs the game binary of this build as a player would, in a folder of its own per test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace app_test {

struct GameRun {
    int status = -1;  // 124: still running when the time limit ended it
    std::string out, err;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh folder for the running test, removed at the end unless the test failed.
class TestDir {
  public:
    TestDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ =
            std::filesystem::temp_directory_path() / ("tt_app_" + std::to_string(::getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestDir() {
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }

  private:
    std::filesystem::path path_;
};

// The binary with `args`, saves in dir/data; a run that would go on for good is stopped after
// `limitSeconds`. `prefix` goes before the command (environment settings).
inline GameRun runGame(const TestDir& dir, const std::string& args, int limitSeconds = 120,
                       const std::string& prefix = "") {
    const std::string out = (dir / "stdout.txt").string();
    const std::string err = (dir / "stderr.txt").string();
    const std::string cmd = prefix + " timeout " + std::to_string(limitSeconds) + " " +
                            std::string(TT_BINARY_DIR) + "/src/app/tabletennis --data-dir " +
                            (dir / "data").string() + " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out), readAll(err)};
}

}  // namespace app_test
