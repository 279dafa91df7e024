#include "platform/core/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/reflection.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_switch.h"
#include "support/recorder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A plain record nested in Sample::levels. Its defaults, 1 and 0, differ from the values in the
// scene texts, so a key that was read can be told from one left out.
struct Level {
    int objectives = 1;
    float time = 0;
    static void reflect(RecordBuilder<Level>& r) {
        r.field("objectives", &Level::objectives);
        r.field("time", &Level::time);
    }
};

// Target for the loader's field conversions: single values, a vector, a colour, lists, records,
// and handles to objects and components. The defaults differ from what the good scene sets, so a
// field that was skipped shows up.
class Sample : public Component {
  public:
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string text;
    Vec3 spot{0.0f};
    Color tint{1.0f};
    std::vector<int> numbers;
    std::vector<Level> levels;
    Ref<SceneObject> target;
    Ref<Sample> peer;
    std::vector<Ref<SceneObject>> list;
    // These texts are the keys a scene may use under "fields"; any other key makes the whole scene
    // be refused as having an unknown field.
    static void reflect(TypeBuilder<Sample>& t) {
        t.field("count", &Sample::count);
        t.field("speed", &Sample::speed);
        t.field("on", &Sample::on);
        t.field("text", &Sample::text);
        t.field("spot", &Sample::spot);
        t.field("tint", &Sample::tint);
        t.field("numbers", &Sample::numbers);
        t.field("levels", &Sample::levels);
        t.field("target", &Sample::target);
        t.field("peer", &Sample::peer);
        t.field("list", &Sample::list);
    }
};

// Gives each test its own runtime and an empty directory. The component types are registered
// before any scene is read, because a type name the registry does not know makes the load fail.
struct SceneFixture : ::testing::Test {
    Runtime rt;
    fs::path dir;
    void SetUp() override {
        TypeRegistry::instance().add<Sample>("Sample");
        testing_support::registerRecorder();
        // Process id and test name together keep test processes running side by side out of each
        // other's files. The directory is cleared first in case an earlier run left one with the
        // same name.
        dir = fs::temp_directory_path() /
              ("tt_scene_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs after a failed ASSERT as well, so a test that stops early still leaves no files behind.
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, so it is flushed and closed when the statement ends and the file
    // is complete before a test loads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
};

}  // namespace

TEST_F(SceneFixture, LoadsObjectsFieldsAndReferences) {
    // Table comes first but refers to Net and Net/Volume further down, so references can be
    // resolved only once the objects they name exist. Net is inactive and its Sample disabled,
    // which must not hide either from a reference.
    const char* text = R"({"objects": [
      {"name": "Table", "tag": "Wall", "layer": 3,
       "transform": {"position": [0, 1, 2], "rotation": [0, 90, 0]},
       "components": [{"type": "Sample", "fields": {
          "count": 4, "speed": 2.5, "on": true, "text": "你好", "spot": [1, 2, 3],
          "tint": "#FF000080", "numbers": [1, 2], "levels": [{"objectives": 2}, {"time": 30}],
          "target": "Net/Volume", "peer": "Net", "list": ["Net", "Table"]}}]},
      {"name": "Net", "active": false,
       "children": [{"name": "Volume"}],
       "components": [{"type": "Sample", "enabled": false}]}
    ]})";
    ASSERT_TRUE(rt.loadSceneFromJson(Json::parse(text), "Test", "test.json"));
    SceneObject* table = rt.findByPath("Table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->tag(), "Wall");
    EXPECT_EQ(table->layer(), 3);
    EXPECT_NEAR(table->transform().position().z, 2.0f, 1e-6);
    EXPECT_NEAR(table->transform().eulerAngles().y, 90.0f, 1e-3);
    auto* s = table->getComponent<Sample>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 4);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_TRUE(s->on);
    EXPECT_EQ(s->text, "你好");
    EXPECT_EQ(s->spot, Vec3(1, 2, 3));
    // The last two hex digits are alpha: 80 is 128, so 128 / 255 or about 0.502.
    EXPECT_NEAR(s->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(s->numbers, (std::vector<int>{1, 2}));
    ASSERT_EQ(s->levels.size(), 2u);
    EXPECT_EQ(s->levels[0].objectives, 2);
    EXPECT_EQ(s->levels[1].objectives, 1);  // untouched fields keep their defaults
    EXPECT_FLOAT_EQ(s->levels[1].time, 30.0f);
    // References are paths from the root of the scene, not bare names: Volume is reached through
    // its parent.
    EXPECT_EQ(s->target.get(), rt.findByPath("Net/Volume"));
    ASSERT_TRUE(s->peer);
    // "peer" gives just the object's path; the field's type decides which of its components is
    // taken, here one that is disabled.
    EXPECT_FALSE(s->peer->enabled());
    ASSERT_EQ(s->list.size(), 2u);
    EXPECT_EQ(s->list[1].get(), table);
    EXPECT_FALSE(rt.findByPath("Net")->activeSelf());
}

// The parsed file is kept for the next load of it; an edit, even one keeping the length, is read.
TEST_F(SceneFixture, LoadingAFileAgainSeesItsEdits) {
    auto names = [&](const fs::path& file) {
        std::string error;
        auto scene = SceneLoader::fromFile(rt, file, error);
        std::string out = error;
        if (scene)
            for (const auto& o : scene->objects) out += o->name() + ";";
        return out;
    };
    write("a.json", R"({"objects": [{"name": "Aaa"}, {"name": "B"}]})");
    write("b.json", R"({"objects": [{"name": "Other"}]})");
    EXPECT_EQ(names(dir / "a.json"), "Aaa;B;");
    EXPECT_EQ(names(dir / "a.json"), "Aaa;B;");
    write("a.json", R"({"objects": [{"name": "Zzz"}, {"name": "B"}]})");
    EXPECT_EQ(names(dir / "a.json"), "Zzz;B;");
    EXPECT_EQ(names(dir / "b.json"), "Other;");
    EXPECT_EQ(names(dir / "a.json"), "Zzz;B;");
    write("a.json", R"({"objects": [{"name": "Zzz"}, )");
    EXPECT_NE(names(dir / "a.json").find("malformed JSON"), std::string::npos);
    fs::remove(dir / "a.json");
    EXPECT_NE(names(dir / "a.json").find("missing scene file"), std::string::npos);
}

TEST_F(SceneFixture, BadSceneDataIsRejectedWholeWithOneMessage) {
    struct Case {
        const char* what;
        const char* text;
        // Pieces that must all appear in the single log line. They are matched separately, so the
        // wording between them is free to change.
        std::vector<std::string> mustName;
    } cases[] = {
        {"malformed JSON",
         "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         {"bad.json:2:", "malformed JSON"}},
        {"unknown component",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         {"bad.json", "object \"A/B\"", "component \"Nope\"", "unknown component type"}},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"colour": 1}}]}]})",
         {"object \"A\"", "component \"Sample\"", "field \"colour\"", "unknown field"}},
        {"wrong field type",
         R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"count": "four"}}]}]})",
         {"field \"count\"", "expected an integer, got a text"}},
        {"wrong type inside a record",
         R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"levels": [{}, {"time": true}]}}]}]})",
         {"field \"levels[1].time\"", "expected a number"}},
        {"reference to a missing object",
         R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"target": "Canvas/Gone"}}]}]})",
         {"object \"A\"", "component \"Sample\"", "field \"target\"",
          "no object at \"Canvas/Gone\""}},
        {"reference to an object without the component",
         R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"peer": "B"}}]}, {"name": "B"}]})",
         {"field \"peer\"", "\"B\" has no Sample"}},
        {"unknown object key",
         R"({"objects": [{"name": "A", "colour": 1}]})",
         {"object \"A\"", "unknown key \"colour\""}},
        {"object without a name", R"({"objects": [{"tag": "x"}]})", {"needs a text \"name\""}},
    };
    // Each case gets a fresh runtime, so a failed load can't colour the next one. The runtime is
    // declared after the journal and the log capture and so is destroyed before them, while its
    // teardown can still write to both.
    for (const auto& c : cases) {
        testing_support::LogCapture logs;
        testing_support::Journal j;
        Runtime local;
        testing_support::recorded(local, j, "Before");
        write("bad.json", c.text);
        std::string listError;
        local.setBuildList(*BuildList::make({{5, "Bad", dir / "bad.json"}}, listError));
        // True although the scene is bad: the name was found in the build list. That the content
        // was refused shows in the log and in the scene that stays.
        EXPECT_TRUE(local.loadScene("Bad"));
        ASSERT_EQ(logs.lines.size(), 1u) << c.what;
        for (const auto& part : c.mustName)
            EXPECT_NE(logs.lines[0].find(part), std::string::npos)
                << c.what << ": \"" << part << "\" not in: " << logs.lines[0];
        // Nothing of it is half-loaded: the old scene is still there, untouched.
        EXPECT_NE(local.find("Before"), nullptr) << c.what;
        EXPECT_EQ(local.find("A"), nullptr) << c.what;
        // The journal has no disable or destroy, so the old object was not torn down and rebuilt
        // but left alone.
        EXPECT_EQ(j, (testing_support::Journal{"Before:create", "Before:enable"})) << c.what;
    }
}

namespace {

// A chain of `depth` objects named "A", each the only child of the one before.
std::string chainOfChildren(int depth) {
    // Opens depth objects, closes each with "]}", and the last "]}" closes the object list and the
    // root. Depth 2 gives A holding one A whose child list is empty.
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) s += R"({"name": "A", "children": [)";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// nestedArrays(2) gives [[]]: brackets only, with no value inside.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Puts the fields into a scene with one object, all on one line. The text before them is 71
// characters long, so in {"speed": 1e400} the number starts at column 82, the position the first
// case expects; changing this wrapper moves it.
std::string withSample(const std::string& fields) {
    return R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": )" + fields +
           "}]}]}";
}

}  // namespace

// Files that crashed the loader, hung it or slipped a wrong value through: each is refused with one
// message naming where, and the running scene survives; the odd files that are fine load.
TEST_F(SceneFixture, OddFilesAreRefusedWholeOrLoadWhole) {
    // The limits sit close to the values tried. A float ends near 3.403e38, so 3.4e38 loads and
    // 1e39 does not; a double ends near 1.8e308. 18446744073709551615 is 2^64 - 1, which would
    // turn into a harmless-looking -1 if it were cut to a signed integer before the range check.
    // Each child adds two JSON levels, an object and its list, so 101 children nest 204 levels:
    // under the 256 of the text limit, and stopped by the limit of 100 objects instead.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mustName;  // empty: the scene loads
    } cases[] = {
        {"a number past a double's range",
         withSample(R"({"speed": 1e400})"),
         {"bad.json:1:82: object \"A\": component \"Sample\": field \"speed\": "
          "number out of range (1e400)"}},
        {"a number past a float's range",
         withSample(R"({"speed": -1e39})"),
         {"object \"A\"", "component \"Sample\"", "field \"speed\"", "number out of range"}},
        {"a float's largest number", withSample(R"({"speed": 3.4e38})"), {}},
        {"past a double inside a record in a list",
         withSample(R"({"levels": [{}, {"objectives": 2, "time": 2e308}]})"),
         {"component \"Sample\"", "field \"levels[1].time\"", "number out of range"}},
        {"past a double in a child's transform",
         R"({"objects": [{"name": "A", "children": [
              {"name": "B", "transform": {"position": [0, -1e400, 0]}}]}]})",
         {"bad.json:2:", "object \"A/B\"", "field \"transform.position[1]\"",
          "number out of range"}},
        {"past a float in a transform",
         R"({"objects": [{"name": "A", "transform": {"scale": [1, 1, 1e39]}}]})",
         {"object \"A\"", "field \"transform.scale[2]\"", "number out of range"}},
        {"past a double in an object key",
         R"({"objects": [{"name": "A", "layer": 1e999}]})",
         {"object \"A\"", "field \"layer\"", "number out of range"}},
        {"an integer past 64 signed bits",
         withSample(R"({"count": 18446744073709551615})"),
         {"component \"Sample\"", "field \"count\"", "integer out of range"}},
        {"past 64 signed bits in a list",
         withSample(R"({"numbers": [1, 18446744073709551614]})"),
         {"field \"numbers[1]\"", "integer out of range"}},
        {"the smallest int", withSample(R"({"count": -2147483648})"), {}},
        {"children 100000 deep",
         chainOfChildren(100000),
         {"bad.json", "object \"A/A/A/A", "field \"children", "nested deeper than 256 levels"}},
        {"arrays 100000 deep in a field",
         withSample(R"({"numbers": )" + nestedArrays(100000) + "}"),
         {"object \"A\"", "component \"Sample\"", "field \"numbers[0][0]",
          "nested deeper than 256 levels"}},
        {"children one level past the limit",
         chainOfChildren(SceneLoader::kMaxObjectDepth + 1),
         {"object \"A/A", "field \"children\"", "objects nested deeper than 100 levels"}},
        {"children as deep as allowed", chainOfChildren(SceneLoader::kMaxObjectDepth), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture logs;
        testing_support::Journal j;
        Runtime local;
        testing_support::recorded(local, j, "Before");
        write("bad.json", c.text);
        std::string listError;
        local.setBuildList(*BuildList::make({{5, "Bad", dir / "bad.json"}}, listError));
        // The result is not checked, because both outcomes are judged below by the log and the
        // scene.
        local.loadScene("Bad");
        if (c.mustName.empty()) {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(logs.lines.empty()) << logs.lines.front();
            EXPECT_EQ(local.sceneName(), "Bad");
            EXPECT_NE(local.findByPath("A"), nullptr);
            continue;
        }
        ASSERT_EQ(logs.lines.size(), 1u);
        // An object path in a very deep scene can run long, so a failure prints just the first 400
        // characters of the line.
        for (const auto& part : c.mustName)
            EXPECT_NE(logs.lines[0].find(part), std::string::npos)
                << "\"" << part << "\" not in: " << logs.lines[0].substr(0, 400);
        EXPECT_NE(local.find("Before"), nullptr);
        // A path search sees inactive objects too, so a leftover A could not hide by being
        // inactive.
        EXPECT_EQ(local.findByPath("A"), nullptr);
        // A refused scene is not counted, and neither is the object made by hand.
        EXPECT_EQ(local.scenesLoaded(), 0);
        EXPECT_EQ(j, (testing_support::Journal{"Before:create", "Before:enable"}));
    }
}

// A scene asked for while the game runs (by name or position at the end of a frame, or in the
// background) that turns out bad is reported, and play goes on in the scene that was there.
TEST_F(SceneFixture, OddSceneLoadedLaterIsReportedAndTheCurrentOneStays) {
    write("a.json", R"({"objects": [{"name": "InA", "components": [{"type": "Recorder"}]}]})");
    write("number.json", withSample(R"({"speed": 1e400})"));
    write("deep.json", chainOfChildren(100000));
    // The files are named without a directory and are found beside the build list, not in the
    // directory the tests run from.
    write("build.json", R"([{"position": 0, "name": "A", "file": "a.json"},
                            {"position": 1, "name": "Number", "file": "number.json"},
                            {"position": 2, "name": "Deep", "file": "deep.json"}])");
    ASSERT_TRUE(rt.loadBuildList(dir / "build.json"));
    ASSERT_TRUE(rt.loadScene("A"));
    SceneObject* inA = rt.find("InA");
    ASSERT_NE(inA, nullptr);
    // This reference is used through all the cases, which works because scene A is never replaced.
    auto& recorder = *inA->getComponent<testing_support::Recorder>();

    using Op = std::shared_ptr<SceneLoadOperation>;
    // The direct loads use the comma operator to drop their bool result and return an empty
    // operation, so one signature serves both ways of asking.
    struct Case {
        const char* what;
        std::function<Op(Runtime&)> ask;  // a background load gives its operation
        const char* mustName;
    } cases[] = {
        {"by name", [](Runtime& r) { return r.loadScene("Number"), Op(); }, "field \"speed\""},
        {"by position", [](Runtime& r) { return r.loadScene(2), Op(); }, "nested deeper"},
        {"in the background", [](Runtime& r) { return r.loadSceneAsync("Number"); },
         "number out of range"},
        {"in the background, deep", [](Runtime& r) { return r.loadSceneAsync(2); },
         "field \"children"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture logs;
        bool asked = false;
        Op op;
        // The hook holds references to this pass's locals. The next pass replaces it before
        // another frame runs, so a frame added after the loop would need the hook cleared first.
        recorder.onUpdateDo = [&](testing_support::Recorder& self) {
            // The hook runs in each of the five frames; asking again would add log lines and break
            // the count of one.
            if (asked) return;
            asked = true;
            op = c.ask(self.runtime());
        };
        // A direct request is settled at the end of the frame that makes it, while a background
        // load is spread over several frames and needs the rest.
        for (int frame = 0; frame < 5; ++frame) rt.frame(0.1f);
        ASSERT_TRUE(asked);
        // Empty for the direct loads, which have no operation to ask about failure.
        if (op) {
            EXPECT_TRUE(op->isDone());
            EXPECT_TRUE(op->failed());
        }
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_NE(logs.lines[0].find(c.mustName), std::string::npos)
            << logs.lines[0].substr(0, 400);
        EXPECT_EQ(rt.sceneName(), "A");
        // Comparing the pointer shows that this is the same object, not a new one from loading A
        // again.
        EXPECT_EQ(rt.find("InA"), inA);
        EXPECT_EQ(rt.scenesLoaded(), 1);
    }
}

TEST_F(SceneFixture, BuildListRejectsDuplicatesAndMissingFiles) {
    // Both files exist, so a refusal comes from the list itself; gone.json is the one that is not
    // written.
    write("a.json", R"({"objects": []})");
    write("b.json", R"({"objects": []})");
    struct Case {
        const char* what;
        const char* text;
        const char* mustName;
    } cases[] = {
        {"duplicate positions",
         R"([{"position": 0, "name": "A", "file": "a.json"}, {"position": 0, "name": "B", "file": "b.json"}])",
         "two scenes at position 0"},
        {"duplicate names",
         R"([{"position": 0, "name": "A", "file": "a.json"}, {"position": 1, "name": "A", "file": "b.json"}])",
         "two scenes named \"A\""},
        {"missing scene file", R"([{"position": 0, "name": "A", "file": "gone.json"}])",
         "missing scene file"},
        {"malformed entry", R"([{"position": "0", "name": "A", "file": "a.json"}])",
         "needs an integer \"position\""},
    };
    for (const auto& c : cases) {
        write("build.json", c.text);
        std::string error;
        EXPECT_FALSE(BuildList::load(dir / "build.json", error)) << c.what;
        EXPECT_NE(error.find(c.mustName), std::string::npos) << c.what << ": " << error;
    }
    // Positions need not be consecutive: 0 and 2 are accepted, and looking up 1 gives null.
    write(
        "build.json",
        R"([{"position": 0, "name": "A", "file": "a.json"}, {"position": 2, "name": "B", "file": "b.json"}])");
    std::string error;
    auto list = BuildList::load(dir / "build.json", error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->find(2)->name, "B");
    EXPECT_EQ(list->find("A")->position, 0);
    EXPECT_EQ(list->find(1), nullptr);
}

TEST_F(SceneFixture, LoadsByNameAndPositionAtTheEndOfTheFrame) {
    write("a.json", R"({"objects": [{"name": "InA"}]})");
    write("b.json", R"({"objects": [{"name": "InB", "components": [{"type": "Recorder"}]}]})");
    write(
        "build.json",
        R"([{"position": 0, "name": "A", "file": "a.json"}, {"position": 2, "name": "B", "file": "b.json"}])");
    ASSERT_TRUE(rt.loadBuildList(dir / "build.json"));
    ASSERT_TRUE(rt.loadScene(0));  // outside a frame: now
    EXPECT_EQ(rt.sceneName(), "A");
    EXPECT_EQ(rt.scenePosition(), 0);

    testing_support::Journal j;
    // Made by hand while A is current, so it goes away with A although A's file does not mention
    // it.
    auto& r = testing_support::recorded(rt, j, "Asker");
    bool sawOldSceneInLate = false;
    r.onUpdateDo = [&](testing_support::Recorder& self) {
        self.onUpdateDo = nullptr;
        self.runtime().loadScene("B");
        // Read in the same update, right after the request. Finding InA here shows that the swap
        // waits and that code later in the frame can still use the old scene.
        sawOldSceneInLate = self.runtime().find("InA") != nullptr;
    };
    rt.frame(0.1f);
    EXPECT_TRUE(sawOldSceneInLate);
    EXPECT_EQ(rt.sceneName(), "B");
    EXPECT_EQ(rt.scenePosition(), 2);
    EXPECT_EQ(rt.find("InA"), nullptr);
    EXPECT_NE(rt.find("InB"), nullptr);
    EXPECT_EQ(j.back(), "Asker:destroy");

    testing_support::LogCapture logs;
    // A name or position the build list does not have fails at once with false and one log line
    // each, unlike a listed scene whose content is bad.
    EXPECT_FALSE(rt.loadScene("Nowhere"));
    EXPECT_FALSE(rt.loadScene(7));
    EXPECT_EQ(logs.lines.size(), 2u);
    EXPECT_EQ(rt.sceneName(), "B");
}

TEST_F(SceneFixture, BackgroundLoadReportsProgressThenReplaces) {
    write("a.json", R"({"objects": [{"name": "Old"}]})");
    write("b.json", R"({"objects": [{"name": "New"}]})");
    write(
        "build.json",
        R"([{"position": 0, "name": "A", "file": "a.json"}, {"position": 2, "name": "B", "file": "b.json"}])");
    ASSERT_TRUE(rt.loadBuildList(dir / "build.json"));
    ASSERT_TRUE(rt.loadScene("A"));
    auto op = rt.loadSceneAsync(2);
    std::vector<float> progress{op->progress()};
    while (!op->isDone()) {
        // Until the operation reports done, the old scene must be whole; it is checked before each
        // frame.
        EXPECT_NE(rt.find("Old"), nullptr);
        rt.frame(0.1f);
        progress.push_back(op->progress());
        // Ends the test if the load never finishes, which would otherwise keep this loop running
        // for ever.
        ASSERT_LT(progress.size(), 10u);
    }
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    // Equal neighbours count as sorted, so progress may stand still for a frame but must not fall
    // back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.size(), 3u);  // at least one frame shows progress between 0 and 1
    EXPECT_EQ(rt.find("Old"), nullptr);
    EXPECT_NE(rt.find("New"), nullptr);
}

TEST_F(SceneFixture, KeptSceneObjectIsCarriedOverAndNotDuplicatedByItsOwnScene) {
    write(
        "a.json",
        R"({"objects": [{"name": "Router", "keep": true, "components": [{"type": "Recorder"}]}, {"name": "Local"}]})");
    write("b.json", R"({"objects": [{"name": "Other"}]})");
    write(
        "build.json",
        R"([{"position": 0, "name": "A", "file": "a.json"}, {"position": 1, "name": "B", "file": "b.json"}])");
    ASSERT_TRUE(rt.loadBuildList(dir / "build.json"));
    ASSERT_TRUE(rt.loadScene("A"));
    // Held as a handle because it reads null once the object is destroyed, so the check after the
    // second load can tell survival from a stale pointer.
    Ref<SceneObject> router = rt.find("Router")->ref();
    ASSERT_TRUE(rt.loadScene("B"));
    EXPECT_TRUE(router);
    EXPECT_EQ(rt.find("Local"), nullptr);
    EXPECT_NE(rt.find("Other"), nullptr);
    EXPECT_EQ(rt.scenesLoaded(), 2);
}

TEST_F(SceneFixture, SceneSwitchLoadsByPositionAndByName) {
    // SceneSwitch has to be registered before the scenes load, or its type name would be unknown
    // and both files refused.
    registerCoreComponents();
    // Both scenes carry a Switch, so whichever one is current has a component to ask for the next
    // load.
    write("a.json",
          R"({"objects": [{"name": "Switch", "components": [{"type": "SceneSwitch"}]}]})");
    write("b.json",
          R"({"objects": [{"name": "Switch", "components": [{"type": "SceneSwitch"}]}]})");
    write(
        "build.json",
        R"([{"position": 0, "name": "A", "file": "a.json"}, {"position": 1, "name": "B", "file": "b.json"}])");
    ASSERT_TRUE(rt.loadBuildList(dir / "build.json"));
    ASSERT_TRUE(rt.loadScene(0));
    // Called outside a frame, the load happens inside this call and destroys the Switch that asked
    // for it. That is why each step looks the object up again and keeps no pointer.
    rt.find("Switch")->getComponent<SceneSwitch>()->LoadScene(1);
    EXPECT_EQ(rt.sceneName(), "B");
    rt.find("Switch")->getComponent<SceneSwitch>()->LoadSceneNamed("A");
    EXPECT_EQ(rt.sceneName(), "A");
    testing_support::LogCapture logs;
    rt.find("Switch")->getComponent<SceneSwitch>()->LoadScene(9);  // reported, nothing changes
    EXPECT_EQ(rt.sceneName(), "A");
    EXPECT_FALSE(logs.lines.empty());
}
