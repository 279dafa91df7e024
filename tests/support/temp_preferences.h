// The saved preferences on a store of their own for one test: a fresh temporary folder, attached
// at once with every value at its default; detached and removed at the end. reopen() stands for
// a restart of the process: the values come back from the file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/storage/key_value_store.h"
#include "state/preferences.h"

namespace testing_support {

class TempPreferences {
  public:
    TempPreferences()
        : dir_(std::filesystem::temp_directory_path() /
               ("tt_prefs_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir_);
        reopen();
        Preferences::Instance().Reset();
    }
    ~TempPreferences() {
        Preferences::attach(nullptr);
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    TempPreferences(const TempPreferences&) = delete;
    TempPreferences& operator=(const TempPreferences&) = delete;

    void reopen() {
        Preferences::attach(nullptr);
        // The old store goes first, as the old process would: it holds the folder's lock.
        store_.reset();
        store_ = std::make_unique<engine::KeyValueStore>(dir_);
        Preferences::attach(store_.get());
    }
    engine::KeyValueStore& store() { return *store_; }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::KeyValueStore> store_;
};

}  // namespace testing_support
