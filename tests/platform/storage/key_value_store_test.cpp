#include "platform/storage/key_value_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Gives an empty string both for an empty file and for one that cannot be opened, so a test that
// must tell them apart checks that the file exists first.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The folder must exist already, and a failure to write goes
// unnoticed here. The stream closes on return, so a store opened next sees all the bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The folder's entries apart from the lock file, which every store makes in an existing folder.
std::vector<std::string> listNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "prefs.lock") names.push_back(entry.path().filename());
    }
    // The directory iterator gives no fixed order; sorting lets callers compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// What a folder's save holds, read without opening a second store on it.
Json saved(const fs::path& folder) { return Json::parse(readBytes(folder / "prefs.json")); }

// Each test gets its own empty folder and sees every storage error that gets reported.
class KeyValueStoreTest : public ::testing::Test {
  protected:
    // The process id keeps parallel test processes apart and the counter keeps tests of one
    // process apart, as in "kv-4242-0-" followed by the test's name. A process id can come round
    // again, so a folder left by an earlier run is removed first.
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::path(::testing::TempDir()) /
               ("kv-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Messages that are not forced are dropped, so the counts in the tests are of forced
        // reports alone. The sink holds a pointer to this fixture, which is why TearDown must take
        // it out before the fixture is destroyed.
        log::setSink([this](log::Level, std::string_view message, bool forced) {
            if (forced) reports_.emplace_back(message);
        });
    }
    void TearDown() override {
        log::setSink({});
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    // Forced messages in the order they came. Tests clear it when they start a new count.
    std::vector<std::string> reports_;
};

// The inner block closes the first store before the second opens, as two open stores on one folder
// would make the second report a conflict. Setting "level" twice shows that the last value wins,
// and the int limits show that neither end is clipped.
TEST_F(KeyValueStoreTest, RoundTripsThroughANewInstance) {
    {
        KeyValueStore store(dir_);
        store.set("coins", 50);
        store.set("level", 2);
        store.set("level", 3);
        store.set("lowest", INT_MIN);
        store.set("highest", INT_MAX);
        store.set("naïve ключ", -1);
        ASSERT_TRUE(store.save());
    }
    KeyValueStore reopened(dir_);
    EXPECT_EQ(reopened.file(), dir_ / "prefs.json");
    EXPECT_EQ(reopened.get("coins"), 50);
    EXPECT_EQ(reopened.get("level"), 3);
    EXPECT_EQ(reopened.get("lowest"), INT_MIN);
    EXPECT_EQ(reopened.get("highest"), INT_MAX);
    EXPECT_EQ(reopened.get("naïve ключ"), -1);

    // The file is plain JSON other tools can read, and no temp file is left behind.
    const Json doc = Json::parse(readBytes(dir_ / "prefs.json"));
    EXPECT_EQ(doc, Json::parse(R"({"coins": 50, "level": 3, "lowest": -2147483648,
                                   "highest": 2147483647, "naïve ключ": -1})"));
    EXPECT_EQ(listNames(dir_), std::vector<std::string>{"prefs.json"});
    EXPECT_TRUE(reports_.empty());
}

TEST_F(KeyValueStoreTest, ChangesStayInMemoryUntilSaved) {
    // With no file to read, a key gives 0, or the fallback the caller passes.
    KeyValueStore fresh(dir_ / "not-yet");
    EXPECT_FALSE(fresh.has("coins"));
    EXPECT_EQ(fresh.get("coins"), 0);
    EXPECT_EQ(fresh.get("coins", 9), 9);
    EXPECT_FALSE(fs::exists(dir_ / "not-yet")) << "opening must not create the folder";

    {
        KeyValueStore store(dir_);
        store.set("coins", 5);
        ASSERT_TRUE(store.save());
        store.set("coins", 6);
        store.set("level", 1);
        store.deleteAll();
        EXPECT_FALSE(store.has("coins"));
        EXPECT_FALSE(store.has("level"));
        EXPECT_EQ(store.get("coins", -1), -1);
        // Memory is empty by now, yet the file still holds the 5 of the first save: neither the 6
        // nor the deletion has been written. The save below then writes the empty state, which the
        // reopened store confirms.
        EXPECT_EQ(saved(dir_), Json({{"coins", 5}})) << "unsaved changes reached the file";
        ASSERT_TRUE(store.save());
    }
    KeyValueStore emptied(dir_);
    EXPECT_FALSE(emptied.has("coins"));
    EXPECT_TRUE(reports_.empty());
}

// The byte 0xff cannot occur in UTF-8, and JSON text must be UTF-8. The key is therefore refused
// with one report and not stored, so the later save still writes "coins".
TEST_F(KeyValueStoreTest, KeyThatIsNotUtf8IsRejectedWithoutBlockingSaves) {
    KeyValueStore store(dir_);
    store.set("coins", 1);
    store.set("bad\xff", 2);
    EXPECT_FALSE(store.has("bad\xff"));
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(saved(dir_), Json({{"coins", 1}}));
}

// Opens a store on `folder` on another thread. A store that waits on what it finds (a FIFO with
// no writer) fails the test instead of hanging it: after a long grace the FIFO gets a writer.
std::unique_ptr<KeyValueStore> openWithoutWaiting(const fs::path& folder) {
    // The async policy forces a real thread. A deferred task would not start until get(), and the
    // wait below would then watch nothing.
    auto opening = std::async(std::launch::async,
                              [&folder] { return std::make_unique<KeyValueStore>(folder); });
    if (opening.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        ADD_FAILURE() << "opening the store waited on " << (folder / "prefs.json");
        // Opening a FIFO for reading blocks until a writer appears, and closing that writer gives
        // the reader its end of file. O_NONBLOCK keeps this call from blocking in turn when nobody
        // is reading. Without the release, get() below would wait forever.
        const int writer = ::open((folder / "prefs.json").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    // Waits for the thread to finish, and passes on an exception thrown by the constructor.
    return opening.get();
}

// Builds arrays inside arrays: nested(2) is "[[]]". The depth must not be negative.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each case puts one odd prefs.json in a folder of its own, opens a store on it, and checks the
// values, then the reports, then what became of the file. The case's fate decides that last part.
TEST_F(KeyValueStoreTest, OddFilesKeepEveryValueThatReads) {
    enum class Fate {
        Read,      // read entry by entry; the odd entries are reported and kept for the next save
        SetAside,  // does not parse: moved aside whole, the store starts empty
        LeftAlone  // not a file at all: reported and not touched, the store starts empty
    };
    // The name also serves as the folder name, so it must be unique and hold no slash. `survives`
    // has to list each probed key that should read; any other probed key must be unset. `reports`
    // must match in number as well as in text.
    struct Case {
        const char* name;
        std::string bytes;
        std::map<std::string, int> survives;
        Fate fate;
        std::vector<std::string> reports;                     // a part of each report, in order
        std::function<void(const fs::path&)> make = nullptr;  // instead of writing `bytes`
    };
    // 64 * 2^20 = 67,108,864 bytes.
    constexpr std::size_t kHuge = std::size_t{64} << 20;
    // The number cases sit on the edges: 2147483647 is the largest int, so 2147483648 is one too
    // many, while -2147483648 still fits. 1e300 fits a double and costs only its own entry; 1e400
    // does not, so the parser rejects the whole text. In the note case an escaped quote comes
    // before the 200 brackets: a scan that took it for the end of the string would count them as
    // nesting. In the malformed case the second comma is the 13th byte, counted from one.
    const std::vector<Case> cases = {
        {"fraction",
         R"({"coins": 5, "level": 2.5})",
         {{"coins", 5}},
         Fate::Read,
         {R"("level" is not a whole number: 2.5; it reads as unset)"}},
        {"whole numbers written as fractions",
         R"({"coins": 5.0, "level": -2e3})",
         {{"coins", 5}, {"level", -2000}},
         Fate::Read,
         {}},
        {"above the int range",
         R"({"coins": 5, "level": 2147483648})",
         {{"coins", 5}},
         Fate::Read,
         {R"("level" is outside the 32-bit range: 2147483648)"}},
        {"below the int range",
         R"({"coins": -2147483649, "level": -2147483648})",
         {{"level", INT_MIN}},
         Fate::Read,
         {R"("coins" is outside the 32-bit range)"}},
        {"far beyond the int range",
         R"({"coins": 5, "level": 1e300})",
         {{"coins", 5}},
         Fate::Read,
         {R"("level" is outside the 32-bit range)"}},
        {"string",
         R"({"coins": "50", "level": 3})",
         {{"level", 3}},
         Fate::Read,
         {R"("coins" is not a number (it is string): "50")"}},
        {"bool",
         R"({"coins": true, "level": 3})",
         {{"level", 3}},
         Fate::Read,
         {R"("coins" is not a number (it is boolean): true)"}},
        {"null",
         R"({"coins": null, "level": 3})",
         {{"level", 3}},
         Fate::Read,
         {R"("coins" is not a number (it is null))"}},
        {"array",
         R"({"coins": [5], "level": 3})",
         {{"level", 3}},
         Fate::Read,
         {R"("coins" is not a number (it is array): [5])"}},
        {"object",
         R"({"coins": {"gold": 5}, "level": 3})",
         {{"level", 3}},
         Fate::Read,
         {R"("coins" is not a number (it is object))"}},
        {"unknown keys",
         R"({"coins": 5, "theme": "dark", "volume": 0.5, "extra": 9})",
         {{"coins", 5}, {"extra", 9}},
         Fate::Read,
         {R"("theme")", R"("volume")"}},
        {"brackets inside strings do not nest",
         R"({"coins": 5, "note": "\")" + nested(200) + "\"}",
         {{"coins", 5}},
         Fate::Read,
         {R"("note" is not a number (it is string))"}},
        {"nested 50000 levels deep",
         R"({"coins": 5, "deep": )" + nested(50000) + "}",
         {},
         Fate::SetAside,
         {"nests deeper than 100 levels"}},
        {"nested 50000 levels deep at the top",
         nested(50000),
         {},
         Fate::SetAside,
         {"nests deeper than 100 levels"}},
        {"number past any double",
         R"({"coins": 5, "level": 1e400})",
         {},
         Fate::SetAside,
         {"is not valid JSON"}},
        {"array at the top", "[1, 2]", {}, Fate::SetAside, {"is not a JSON object (it is array)"}},
        {"number at the top", "5", {}, Fate::SetAside, {"is not a JSON object (it is number)"}},
        {"malformed", R"({"coins": 5,, "level": 1})", {}, Fate::SetAside, {"at byte 13"}},
        {"truncated", R"({"coins": 5)", {}, Fate::SetAside, {"is not valid JSON"}},
        {"empty", "", {}, Fate::SetAside, {"is not valid JSON"}},
        {"too large to be a save",
         "",
         {},
         Fate::SetAside,
         {"is too large to be a save"},
         [&](const fs::path& file) {
             // The text at the start is valid JSON and resizing pads it with zero bytes. The
             // expected report still names the size, not a parse error.
             writeBytes(file, R"({"coins": 5})");
             fs::resize_file(file, kHuge);
         }},
        {"FIFO",
         "",
         {},
         Fate::LeftAlone,
         {"not a regular file"},
         [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"folder",
         "",
         {},
         Fate::LeftAlone,
         {"not a regular file"},
         [](const fs::path& file) { fs::create_directory(file); }},
        {"link to a device",
         "",
         {},
         Fate::LeftAlone,
         {"not a regular file"},
         [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
    };
    // These are the top-level keys the cases use. A new case with another key must add it here, or
    // nothing checks whether that key reads.
    const std::vector<std::string> keys = {"coins", "level", "theme", "volume",
                                           "extra", "note",  "deep"};
    // The whole name has to match, so a numbered suffix would fail. None is expected, since each
    // case has a fresh folder with just one file to move.
    const std::regex asideName(R"(prefs\.json\.damaged-\d{8}-\d{6})");
    // A lambda, so that a failed ASSERT ends only its own case.
    const auto check = [&](const Case& c) {
        const fs::path folder = dir_ / c.name;
        const fs::path file = folder / "prefs.json";
        fs::create_directories(folder);
        if (c.make) {
            c.make(file);
        } else {
            writeBytes(file, c.bytes);
        }
        // The cases share one fixture, so reports of the case before would spoil the exact count.
        reports_.clear();

        std::unique_ptr<KeyValueStore> store = openWithoutWaiting(folder);
        for (const std::string& key : keys) {
            const auto kept = c.survives.find(key);
            // Checked both ways: a listed key must be there, and an unlisted one must be unset
            // even when the file has an entry for it.
            EXPECT_EQ(store->has(key), kept != c.survives.end()) << key;
            if (kept != c.survives.end()) {
                EXPECT_EQ(store->get(key), kept->second) << key;
            }
        }
        // An ASSERT, because the loop and the SetAside branch index into the reports and would run
        // past the end if there were too few.
        ASSERT_EQ(reports_.size(), c.reports.size()) << ::testing::PrintToString(reports_);
        for (std::size_t i = 0; i < c.reports.size(); ++i) {
            EXPECT_NE(reports_[i].find(file.string()), std::string::npos) << reports_[i];
            EXPECT_NE(reports_[i].find(c.reports[i]), std::string::npos) << reports_[i];
        }

        const std::vector<std::string> names = listNames(folder);
        switch (c.fate) {
            case Fate::Read: {
                EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
                // Saving loses nothing: what was read and what was not both go back as they were.
                ASSERT_TRUE(store->save());
                // Compared as parsed values, so spacing and key order may change. The JSON library
                // also holds 5 equal to 5.0, so either form passes.
                EXPECT_EQ(saved(folder), Json::parse(c.bytes));
                store->set("coins", 1);
                ASSERT_TRUE(store->save());
                Json expected = Json::parse(c.bytes);
                // A new value replaces an entry that could not be read: {"coins": "50", "level":
                // 3} becomes {"coins": 1, "level": 3}. Entries not set again stay as they were.
                expected["coins"] = 1;
                EXPECT_EQ(saved(folder), expected);
                break;
            }
            case Fate::SetAside: {
                // A single name that matches the pattern also proves that prefs.json itself is
                // gone: the file was moved, not copied.
                ASSERT_EQ(names.size(), 1u);
                ASSERT_TRUE(std::regex_match(names[0], asideName)) << names[0];
                const fs::path aside = folder / names[0];
                // The report has to say where the copy went, not only which file was damaged.
                EXPECT_NE(reports_[0].find(aside.string()), std::string::npos) << reports_[0];
                if (c.make) {
                    // Among the set-aside cases only the oversized file is made by a function, and
                    // its size is compared instead of its 64 MiB of content.
                    EXPECT_EQ(fs::file_size(aside), kHuge);
                } else {
                    EXPECT_EQ(readBytes(aside), c.bytes);
                }
                // Saving afterwards writes a fresh file and leaves the damaged copy alone.
                store->set("coins", 1);
                ASSERT_TRUE(store->save());
                EXPECT_EQ(saved(folder), Json({{"coins", 1}}));
                if (!c.make) {
                    EXPECT_EQ(readBytes(aside), c.bytes);
                }
                break;
            }
            case Fate::LeftAlone:
                EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
                // symlink_status looks at the link itself instead of following it, so replacing
                // the link with a regular file would be noticed.
                EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file)));
                break;
        }
        // Entries reported at opening must not be reported again by the saves above.
        EXPECT_EQ(reports_.size(), c.reports.size()) << "saving reported something";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Two copies of the game on one folder: the second is told, keeps playing on the saved values in
// memory, and never writes over the first one's progress, not even after the first has quit.
TEST_F(KeyValueStoreTest, SecondStoreOnTheFolderSaysSoAndNeverOverwritesTheFirst) {
    auto first = std::make_unique<KeyValueStore>(dir_);
    first->set("coins", 100);
    ASSERT_TRUE(first->save());
    // Stands in for a save the first store has under way. Opening a store normally clears such
    // files, but one that does not own the folder must leave them.
    writeBytes(dir_ / "prefs.json.tmp-4242-0", "the first copy's save in progress");
    ASSERT_TRUE(reports_.empty());

    KeyValueStore second(dir_);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("another copy of the game is using " + dir_.string() +
                               "; this one will not save"),
              std::string::npos)
        << reports_[0];
    EXPECT_EQ(second.get("coins"), 100) << "it still starts from the saved progress";
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.tmp-4242-0")) << "it removed the first one's temp";

    first->set("coins", 150);
    ASSERT_TRUE(first->save());
    second.set("level", 3);
    EXPECT_FALSE(second.save());
    EXPECT_EQ(second.get("level"), 3) << "its own changes stay in memory";
    // Closing the first store frees the folder, but the second began from 100 coins and the file
    // now says 150. If it could save now, its deleteAll would wipe that progress.
    first.reset();
    second.deleteAll();
    EXPECT_FALSE(second.save()) << "it read the folder while another copy wrote it";
    EXPECT_EQ(saved(dir_), Json({{"coins", 150}}));
    EXPECT_EQ(reports_.size(), 1u) << "said once, not at every save";

    // Another process is another copy just the same.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child keeps its store open in pause() until it is killed, and its death signal ends it
    // if the test process dies first. It leaves by _exit, so it does not run the parent's
    // destructors or go on into other tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        KeyValueStore held(dir_ / "other");
        held.set("coins", 1);
        const char byte = held.save() ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child's save has returned, so the folder is taken before this process opens
    // it. A byte of 0 would mean that the save failed.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    {
        KeyValueStore other(dir_ / "other");
        EXPECT_FALSE(other.save());
        // One report from the second store earlier and one from this store.
        EXPECT_EQ(reports_.size(), 2u);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    // With the other copies gone, a new one owns the folders again.
    reports_.clear();
    // `second` is still open here, yet the new store on the same folder can save: a store that was
    // turned away holds no claim on it.
    for (const fs::path& folder : {dir_, dir_ / "other"}) {
        KeyValueStore next(folder);
        next.set("level", 4);
        EXPECT_TRUE(next.save());
        EXPECT_EQ(saved(folder)["level"], 4);
    }
    // Now that a store owns the folder, the planted temp file is cleared.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp-4242-0"));
    EXPECT_TRUE(reports_.empty());
}

// On a fresh install there is no folder to lock yet: the first store to save takes it, and a store
// that started before that file existed never replaces it.
TEST_F(KeyValueStoreTest, StoresStartedBeforeTheFolderExistedCannotOverwriteEachOther) {
    const fs::path folder = dir_ / "fresh";
    // All three open while the folder does not exist, so none can tell that the others are there.
    auto first = std::make_unique<KeyValueStore>(folder);
    KeyValueStore second(folder);
    KeyValueStore third(folder);
    first->set("coins", 50);
    ASSERT_TRUE(first->save());
    EXPECT_TRUE(reports_.empty());

    second.set("coins", 7);
    // Refused because the first store, still open, took the folder when it saved.
    EXPECT_FALSE(second.save());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("another copy of the game is using " + folder.string()),
              std::string::npos)
        << reports_[0];

    first.reset();
    third.set("coins", 9);
    // Nobody holds the folder any more, so the reason differs: a save has appeared since this
    // store started, and its 9 coins would replace the 50.
    EXPECT_FALSE(third.save());
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_NE(reports_[1].find("another copy of the game saved in " + folder.string()),
              std::string::npos)
        << reports_[1];
    // A repeated attempt fails again but adds no report.
    EXPECT_FALSE(third.save());
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_EQ(saved(folder), Json({{"coins", 50}}));
}

TEST_F(KeyValueStoreTest, SettingAsideNeverOverwritesAnEarlierCopy) {
    // All three usually land in the same second, so the names need the counter suffix.
    const std::vector<std::string> damaged = {"first{", "second{", "third{"};
    for (const std::string& bytes : damaged) {
        writeBytes(dir_ / "prefs.json", bytes);
        // Opening is enough to move the damaged file. The store closes at the end of each pass, so
        // the next one finds the folder free.
        KeyValueStore store(dir_);
    }
    std::vector<std::string> kept;
    for (const std::string& name : listNames(dir_)) kept.push_back(readBytes(dir_ / name));
    std::sort(kept.begin(), kept.end());
    // The three texts are already in alphabetical order, so the sorted contents can be compared
    // directly. Had one copy replaced another, a text would be gone.
    EXPECT_EQ(kept, damaged);
    EXPECT_EQ(reports_.size(), 3u);
}

TEST_F(KeyValueStoreTest, OpeningRemovesLeftoverTempFilesOnly) {
    writeBytes(dir_ / "prefs.json", R"({"coins": 3})");
    // Cut off and holding a different number, so reading 3 shows that the value came from the real
    // save.
    writeBytes(dir_ / "prefs.json.tmp-4242-0", R"({"coins": 4)");
    writeBytes(dir_ / "notes.txt", "keep me");
    KeyValueStore store(dir_);
    EXPECT_EQ(store.get("coins"), 3);
    EXPECT_EQ(listNames(dir_), (std::vector<std::string>{"notes.txt", "prefs.json"}));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(KeyValueStoreTest, SaveCreatesMissingFolders) {
    const fs::path folder = dir_ / "a" / "b" / "c";
    KeyValueStore store(folder);
    store.set("level", 7);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(saved(folder), Json({{"level", 7}}));
    EXPECT_TRUE(fs::exists(folder / "prefs.lock")) << "the store locks a folder it made";
    EXPECT_TRUE(reports_.empty());
}

TEST_F(KeyValueStoreTest, SaveFailureReturnsFalseReportsAndKeepsValues) {
    // A regular file where a folder is needed makes path lookups fail with "Not a directory". The
    // loop tries it as the save folder itself and as the parent of that folder.
    writeBytes(dir_ / "blocker", "not a folder");
    for (const fs::path& folder : {dir_ / "blocker", dir_ / "blocker" / "sub"}) {
        SCOPED_TRACE(folder.string());
        reports_.clear();
        KeyValueStore store(folder);
        EXPECT_TRUE(reports_.empty()) << "a missing save is not an error";
        store.set("coins", 5);
        EXPECT_FALSE(store.save());
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_NE(reports_[0].find(store.file().string()), std::string::npos) << reports_[0];
        EXPECT_NE(reports_[0].find("Not a directory"), std::string::npos) << reports_[0];
        EXPECT_EQ(store.get("coins"), 5);
        EXPECT_EQ(readBytes(dir_ / "blocker"), "not a folder");
    }
}

// A save is what the next start reads back: compact, and when entries the game never set would
// take it past the read limit, they are dropped first (reported), the game's own entries kept.
TEST_F(KeyValueStoreTest, WhatASaveWritesTheNextStartReadsBack) {
    const std::size_t limit = std::size_t{4} << 20;
    struct Case {
        const char* name;
        std::size_t bytes;  // of unknown keys, about
        bool dropped;
    } cases[] = {{"a few unknown keys", 300, false},
                 {"unknown keys up to the limit", limit - 64, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        reports_.clear();
        // Just under the limit as written by another tool, compactly, with strings and numbers.
        std::string text = "{";
        for (std::size_t i = 0; text.size() < c.bytes; ++i)
            text += "\"unknown-key-number-" + std::to_string(i) +
                    "\":" + (i % 2 ? std::string("\"a text\"") : std::to_string(i)) + ",";
        text += "\"coins\":7}";
        ASSERT_LE(text.size(), limit);
        writeBytes(dir_ / "prefs.json", text);
        {
            KeyValueStore store(dir_);
            EXPECT_EQ(store.get("coins"), 7);
            store.set("coins", 8);
            store.set("level", 2);
            store.set("isBuyRacket8", 1);
            store.set("isSelectRacket", 7);
            EXPECT_TRUE(store.save());
        }
        EXPECT_LE(fs::file_size(dir_ / "prefs.json"), limit);
        const std::size_t reportsBefore = reports_.size();
        KeyValueStore reopened(dir_);
        for (std::size_t i = reportsBefore; i < reports_.size(); ++i)
            EXPECT_EQ(reports_[i].find("aside"), std::string::npos) << reports_[i];
        EXPECT_EQ(reopened.get("coins"), 8);
        EXPECT_EQ(reopened.get("level"), 2);
        EXPECT_EQ(reopened.has("unknown-key-number-2"), !c.dropped);
        const bool toldOfDrop = std::any_of(
            reports_.begin(), reports_.end(),
            [](const std::string& r) { return r.find("dropped") != std::string::npos; });
        EXPECT_EQ(toldOfDrop, c.dropped);
    }
}

TEST_F(KeyValueStoreTest, FolderWherePrefsFileBelongsIsReportedAndLeftAlone) {
    fs::create_directories(dir_ / "prefs.json");
    // With a file inside, the test can tell whether the folder was removed or replaced.
    writeBytes(dir_ / "prefs.json" / "inside", "x");
    KeyValueStore store(dir_);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("not a regular file"), std::string::npos) << reports_[0];

    store.set("coins", 1);
    EXPECT_FALSE(store.save());
    // One report from opening and one from the failed save.
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_EQ(readBytes(dir_ / "prefs.json" / "inside"), "x");
    EXPECT_EQ(listNames(dir_), std::vector<std::string>{"prefs.json"}) << "temp file left behind";
}

TEST_F(KeyValueStoreTest, UnreadableFileIsSetAsideAndReported) {
    // Permission bits do not stop root from reading, so the failure could not be brought about.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    writeBytes(dir_ / "prefs.json", R"({"coins": 3})");
    // Renaming needs rights on the folder, not on the file, so a file nobody may read can still be
    // moved aside.
    fs::permissions(dir_ / "prefs.json", fs::perms::none);
    KeyValueStore store(dir_);
    EXPECT_FALSE(store.has("coins"));
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("Permission denied"), std::string::npos) << reports_[0];
    const std::vector<std::string> names = listNames(dir_);
    ASSERT_EQ(names.size(), 1u);
    // The permissions moved along with the file, so reading must be allowed again before the
    // contents can be compared.
    fs::permissions(dir_ / names[0], fs::perms::owner_read);
    EXPECT_EQ(readBytes(dir_ / names[0]), R"({"coins": 3})");
}

// A child saves generation after generation of 21 equal values until it is killed at a random
// instant; the file must always hold one whole generation, never a mix or a torn write.
TEST_F(KeyValueStoreTest, KillDuringSaveLeavesOneWholeGeneration) {
    constexpr int kRounds = 200;
    std::vector<std::string> keys;
    for (int i = 0; i < 21; ++i) keys.push_back("key" + std::to_string(i));
    std::mt19937 rng(std::random_device{}());
    // Microseconds, so a kill comes up to 3 ms after the wait ends, at a different point of the
    // save loop each time.
    std::uniform_int_distribution<int> delayUs(0, 3000);

    // The newest generation seen on disk in earlier rounds; 0 until a save has been found.
    int lastGeneration = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Half the rounds wait until the child has saved once, so every such round must
        // advance the generation; the others may kill it before or during its first save.
        const bool waitForSave = round % 2 == 0;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            KeyValueStore store(dir_);
            bool told = false;
            // Carries on from the file: with 57 on disk the child saves 58, 59 and so on, and with
            // no file it starts at 1. The numbers therefore grow across rounds.
            for (int generation = store.get(keys[0]) + 1;; ++generation) {
                // All keys change before each save, so a file mixing two saves would show two
                // different numbers.
                for (const std::string& key : keys) store.set(key, generation);
                // A failed save ends the child with an exit status instead of a signal, which the
                // parent checks for below.
                if (!store.save()) ::_exit(3);
                // Told once, after the first save has returned. Since nobody reads further bytes,
                // writing one per save would fill the pipe and stall the child.
                if (!told) {
                    const char byte = 1;
                    told = ::write(ready[1], &byte, 1) == 1;
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own write end, so a child that dies before its first save
        // makes read() return 0 instead of blocking. Rounds that do not wait use 1, to pass the
        // check on `got` below.
        const ssize_t got = waitForSave ? ::read(ready[0], &byte, 1) : 1;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        // Ending in any way other than by the kill, such as _exit(3), fails the test, since the
        // round would then prove nothing about an interrupted save.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child stopped by itself, status " << status;
        ASSERT_EQ(got, 1);

        // No file is acceptable only while no round has found one; after that, even a moment
        // without it counts as a loss.
        if (!fs::exists(dir_ / "prefs.json")) {
            ASSERT_EQ(lastGeneration, 0) << "the save file disappeared";
            continue;
        }
        const std::string bytes = readBytes(dir_ / "prefs.json");
        // With exceptions off, a torn file parses to a discarded value, which is not an object, so
        // the next check fails and prints the bytes.
        const Json doc = Json::parse(bytes, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << bytes;
        ASSERT_EQ(doc.size(), keys.size()) << bytes;
        const int generation = doc.value(keys[0], -1);
        for (const std::string& key : keys) ASSERT_EQ(doc.value(key, -1), generation) << bytes;
        // Equal is allowed, as a child killed early may not have finished a save. A round that
        // waited knows that one save returned, so there the number must have grown.
        ASSERT_GE(generation, lastGeneration);
        if (waitForSave) {
            ASSERT_GT(generation, lastGeneration);
        }
        lastGeneration = generation;
    }
    // Temp files of the last kill go at the next open, and nothing was ever set aside.
    KeyValueStore store(dir_);
    EXPECT_EQ(store.get(keys[20]), lastGeneration);
    EXPECT_EQ(listNames(dir_), std::vector<std::string>{"prefs.json"});
    EXPECT_TRUE(reports_.empty());
}

// Saves the variables defaultDataDir reads and puts them back afterwards.
class DefaultDataDirTest : public ::testing::Test {
  protected:
    // A variable that is not set keeps its nullopt, and TearDown then unsets it instead of setting
    // it to an empty text.
    void SetUp() override {
        for (auto& [name, value] : saved_) {
            if (const char* current = std::getenv(name)) value = current;
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) put(name, value);
    }
    // nullopt removes the variable, while an empty string sets it to nothing. The test needs both,
    // as they are separate cases.
    static void put(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> saved_ = {
        {"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}};
};

TEST_F(DefaultDataDirTest, UsesAbsoluteXdgDataHomeElseHome) {
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/data/xdg", "/data/xdg/a-game"},
        {std::nullopt, "/home/player/.local/share/a-game"},
        {"", "/home/player/.local/share/a-game"},
        {"relative/xdg", "/home/player/.local/share/a-game"},
    };
    ::setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        put("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(defaultDataDir("a-game"), c.expected);
    }
}

}  // namespace
}  // namespace engine
