/*
 * Checks that key names convert both ways and that input fed at any moment becomes readable one
 * whole frame at a time. Most cases use a bare Input: they feed presses, moves and releases, call
 * takeSnapshot, then read held, down and up; until that call the reads still show the frame
 * before. The stage case lets a runtime drive the same cycle, polling the sources in the order
 * they were added and taking the snapshot before component updates read it.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input_stage.h"
#include "platform/input/key.h"
#include "support/recorder.h"

using namespace engine;

TEST(KeyNames, EveryKeyRoundTripsAndNamesAreCaseInsensitive) {
    // Walks the enum by number, so the keys must be numbered from zero without gaps. A key added
    // without a name stops the case here.
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        Key key = static_cast<Key>(i);
        ASSERT_FALSE(keyName(key).empty()) << i;
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
    // A name must match as a whole apart from its case: Esc, AA and a name with a blank inside
    // find nothing. Digit keys go by the bare digit, so "0" is Digit0.
    struct Case {
        const char* name;
        std::optional<Key> key;
    } cases[] = {
        {"Escape", Key::Escape},
        {"escape", Key::Escape},
        {"A", Key::A},
        {"z", Key::Z},
        {"0", Key::Digit0},
        {"9", Key::Digit9},
        {"Space", Key::Space},
        {"Return", Key::Return},
        {"Backspace", Key::Backspace},
        {"Left", Key::Left},
        {"DOWN", Key::Down},
        {"F1", Key::F1},
        {"F12", Key::F12},
        {"leftshift", Key::LeftShift},
        {"RightCtrl", Key::RightCtrl},
        {"LeftAlt", Key::LeftAlt},
        {"F13", std::nullopt},
        {"", std::nullopt},
        {"Esc", std::nullopt},
        {"AA", std::nullopt},
        {"Left Shift", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << '"' << c.name << '"';
    EXPECT_EQ(kBackKey, Key::Escape);
}

namespace {

// One frame of a key's story: what is fed before the snapshot, then what the snapshot says.
struct KeyFrame {
    std::string feed;  // 'p' press, 'r' release, in order
    // All three can be true at once: a press and a release in one frame set both edges and still
    // count as held.
    bool held, down, up;
};

}  // namespace

TEST(InputSnapshot, KeyEdgesAcrossFrames) {
    struct Case {
        const char* what;
        std::vector<KeyFrame> frames;
    } cases[] = {
        {"press, hold, release",
         {{"p", true, true, false},
          {"", true, false, false},
          {"r", false, false, true},
          {"", false, false, false}}},
        {"press and release inside one frame: held for that frame, so a quick tap counts",
         {{"pr", true, true, true}, {"", false, false, false}}},
        {"release and press again inside one frame",
         {{"p", true, true, false}, {"rp", true, true, true}, {"", true, false, false}}},
        {"auto-repeat presses do not go down again",
         {{"p", true, true, false}, {"pp", true, false, false}}},
        {"a release of a key that is up is nothing", {{"r", false, false, false}}},
    };
    // Each story gets a fresh Input, so no key stays held from the one before.
    for (const auto& c : cases) {
        Input in;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            const KeyFrame& k = c.frames[f];
            // Events go in one by one, since their order matters. For "rp" on a held key the
            // release sets the up edge and the press sets the down edge, and the key ends the
            // frame held.
            for (char e : k.feed) e == 'p' ? in.pressKey(Key::Space) : in.releaseKey(Key::Space);
            in.takeSnapshot();
            EXPECT_EQ(in.getKey(Key::Space), k.held) << c.what << ", frame " << f;
            EXPECT_EQ(in.getKeyDown(Key::Space), k.down) << c.what << ", frame " << f;
            EXPECT_EQ(in.getKeyUp(Key::Space), k.up) << c.what << ", frame " << f;
            // A key that was never fed must not pick up another key's events.
            EXPECT_FALSE(in.getKey(Key::Return) || in.getKeyDown(Key::Return)) << c.what;
        }
    }
}

TEST(InputSnapshot, PointerEdgesPositionDeltaAndAxes) {
    Input in;
    // Sets the position the next delta is measured from.
    in.pointerMove({100, 50});
    in.takeSnapshot();
    in.pointerPress({100, 50});
    in.pointerMove({110, 60});
    in.pointerMove({130, 40});
    // The delta spans the whole frame: from (100, 50) to the last position (130, 40) gives (30,
    // -10), whatever lay between. The axes multiply it by the sensitivity: 30 times 0.1 is 3, -10
    // times 0.1 is -1.
    in.takeSnapshot();
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_TRUE(in.pointerDown());
    EXPECT_FALSE(in.pointerUp());
    EXPECT_EQ(in.pointerPosition(), Vec2(130, 40));
    EXPECT_EQ(in.pointerDelta(), Vec2(30, -10));
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 3.0f);  // default sensitivity 0.1 per pixel
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -1.0f);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);

    in.takeSnapshot();  // a frame without movement
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerDown());
    EXPECT_EQ(in.pointerDelta(), Vec2(0, 0));
    EXPECT_EQ(in.axis("Mouse X"), 0.0f);

    in.setSensitivity(0.5f);
    // The pointer goes from 130 to 134, so the axis reads 4 times 0.5, which is 2.
    in.pointerRelease({134, 40});  // the move up to the release counts
    in.takeSnapshot();
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 2.0f);

    // A new touch elsewhere: the pointer jumps there without counting as movement.
    in.pointerPress({600, 300});
    // Unlike a key, a pointer pressed and released within one frame does not read as held, though
    // both edges show.
    in.pointerRelease({600, 300});
    in.takeSnapshot();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), Vec2(600, 300));
    EXPECT_EQ(in.pointerDelta(), Vec2(0, 0));
}

TEST(InputSnapshot, ReleaseAllLetsGoOfEverythingHeld) {
    Input in;
    in.pressKey(Key::W);
    in.pressKey(Key::LeftShift);
    in.pointerPress({10, 10});
    in.takeSnapshot();
    // The releases go in as ordinary feed, so the up edges appear with the next snapshot. A key
    // that was not held gets no up edge.
    in.releaseAll();
    in.takeSnapshot();
    EXPECT_TRUE(in.getKeyUp(Key::W));
    EXPECT_TRUE(in.getKeyUp(Key::LeftShift));
    EXPECT_FALSE(in.getKey(Key::W));
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_FALSE(in.getKeyUp(Key::A));
}

namespace {

// Feeds a key press on chosen frames and logs the order of polls.
struct FakeSource : InputSource {
    // Left null, the polls are not logged.
    std::vector<std::string>* log = nullptr;
    std::string name;
    int frame = 0;
    // The counter is raised before it is compared, so the first poll is frame 1. With -1 neither
    // this frame nor the one after it is ever reached, and the source feeds nothing.
    int pressOn = -1;
    void poll(Runtime&, Input& feed) override {
        ++frame;
        if (log) log->push_back(name);
        if (frame == pressOn) feed.pressKey(Key::Space);
        if (frame == pressOn + 1) feed.releaseKey(Key::Space);
    }
};

}  // namespace

TEST(InputStageFrame, SourcesFeedTheSnapshotThatUpdatesOfTheSameFrameRead) {
    testing_support::Journal journal;  // outlives the runtime, whose objects write to it
    Runtime rt;
    // The service and this reference are the same object: the stage writes to it and the reader
    // below finds it through the runtime.
    Input& input = rt.setService(std::make_shared<Input>());
    InputStage stage(input);
    rt.addStage(&stage);
    std::vector<std::string> polls;
    auto first = std::make_unique<FakeSource>();
    first->log = &polls;
    first->name = "first";
    first->pressOn = 2;
    // The stage takes ownership, so the source is set up before the move. The second one is set up
    // afterwards through the reference that addSource returns.
    stage.addSource(std::move(first));
    auto& second = stage.addSource(std::make_unique<FakeSource>());
    second.log = &polls;
    second.name = "second";

    std::vector<std::string> seen;
    auto& reader = testing_support::recorded(rt, journal, "Reader");
    // Runs inside the component update, so it shows what game code would see in that very frame.
    reader.onUpdateDo = [&](testing_support::Recorder&) {
        const Input& in = rt.service<Input>();
        seen.push_back(std::string(in.getKeyDown(Key::Space) ? "down" : "") +
                       (in.getKey(Key::Space) ? "held" : "") +
                       (in.getKeyUp(Key::Space) ? "up" : ""));
    };
    for (int i = 0; i < 4; ++i) rt.frame(1.0f / 60);
    // The press on frame 2 reads as down and held in the same frame, and the release on frame 3 as
    // up. If the snapshot came after the updates, each entry would show one frame late.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "downheld", "up", ""}));
    EXPECT_EQ(polls, (std::vector<std::string>{"first", "second", "first", "second", "first",
                                               "second", "first", "second"}));

    // Fed between frames (as a device does): shows in the next frame, not lost, not early.
    input.pressKey(Key::Return);
    EXPECT_FALSE(input.getKeyDown(Key::Return));
    rt.frame(1.0f / 60);
    EXPECT_TRUE(input.getKeyDown(Key::Return));

    stage.removeSource(second);
    EXPECT_EQ(stage.sourceCount(), 1u);
    // The stage is destroyed before the runtime, being declared later, so it has to be taken out
    // first.
    rt.removeStage(&stage);
}

TEST(InputSnapshot, AConsumedKeyStaysUpUntilReleasedAndAFreshPressIsSeenAgain) {
    Input in;
    in.pressKey(Key::Escape);
    in.takeSnapshot();
    ASSERT_TRUE(in.getKeyDown(Key::Escape));
    // Hides the key from the current snapshot and from later ones for as long as it is held.
    // Otherwise one Escape press could be acted on twice.
    in.consumeKey(Key::Escape);
    EXPECT_FALSE(in.getKey(Key::Escape) || in.getKeyDown(Key::Escape)) << "the rest of the frame";
    in.takeSnapshot();
    EXPECT_FALSE(in.getKey(Key::Escape)) << "still held: still taken";
    // Release and press fall in the same frame, yet the release is enough to end the hold on the
    // key.
    in.releaseKey(Key::Escape);
    in.pressKey(Key::Escape);
    in.takeSnapshot();
    EXPECT_TRUE(in.getKey(Key::Escape) && in.getKeyDown(Key::Escape)) << "a new press";
}
