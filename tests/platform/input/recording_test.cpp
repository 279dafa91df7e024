/*
 * Records the input fed to a runtime, saves it as text, loads it and plays it back, expecting the
 * same snapshots frame by frame. A scripted feed supplies the events, the stage's recorder keeps
 * them, and after each frame the readable state is copied into a list. A second runtime fed by the
 * loaded recording must produce an equal list. The other cases poll a playback by hand to check
 * how it fits another screen size, and give the parser malformed texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/input_recording.h"

using namespace engine;

namespace {

// Feeds whatever the test says for each frame.
struct ScriptedFeed : InputSource {
    // Must be set before the first frame: calling an empty std::function throws.
    std::function<void(int frame, Input&)> onFrame;
    // Counts from 0, because poll passes the value on before raising it.
    int frame = 0;
    void poll(Runtime&, Input& feed) override { onFrame(frame++, feed); }
};

// What a component could read from one frame's snapshot.
struct Seen {
    bool spaceHeld, spaceDown, spaceUp, pointerHeld, pointerDown, pointerUp;
    Vec2 position, delta;
    // Compares floats exactly, so a coordinate rounded on its way through the file would fail the
    // playback.
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen see(const Input& in) {
    // The values must keep the field order of Seen. Six of them are bools, so a swap would still
    // compile.
    return {in.getKey(Key::Space), in.getKeyDown(Key::Space), in.getKeyUp(Key::Space),
            in.pointerHeld(),      in.pointerDown(),          in.pointerUp(),
            in.pointerPosition(),  in.pointerDelta()};
}

void busyFrames(int frame, Input& in) {
    // Frames 0, 3 and 6 feed nothing, so the recording has to keep gaps at the start, in the
    // middle and at the end.
    switch (frame) {
        case 1:
            in.pressKey(Key::Space);
            in.pointerPress({10.5f, 20.25f});
            break;
        case 2:
            // These values have no exact short decimal form, so a file that wrote too few digits
            // would change them.
            in.pointerMove({11.0f / 3.0f, 700.1f});
            in.pointerMove({0.1f, 0.2f});
            break;
        case 4:
            // The order within a frame has to survive: played back as press then release, the key
            // would end the frame up instead of held.
            in.releaseKey(Key::Space);
            in.pressKey(Key::Space);
            in.pointerRelease({5, 5});
            break;
        case 5:
            in.releaseKey(Key::Space);
            break;
        default:
            break;
    }
}

}  // namespace

TEST(InputRecording, PlaybackOfASavedRecordingGivesTheSameSnapshots) {
    constexpr int kFrames = 7;  // the last two without events: they must still count
    std::vector<Seen> original;
    InputRecording recorded;
    {
        // The first runtime, its input and its recorder all end with this block, so the playback
        // can take nothing from them except the copied recording.
        Runtime rt;
        Input input;
        InputStage stage(input);
        rt.addStage(&stage);
        InputRecorder recorder;
        stage.setRecorder(&recorder);
        stage.addSource(std::make_unique<ScriptedFeed>()).onFrame = busyFrames;
        for (int i = 0; i < kFrames; ++i) {
            rt.frame(1.0f / 60);
            original.push_back(see(input));
        }
        rt.removeStage(&stage);
        recorded = recorder.recording();
    }
    EXPECT_EQ(recorded.frameCount, kFrames);
    // The first event comes in the second frame and is numbered 1, so frames count from 0 and
    // empty ones are counted.
    EXPECT_EQ(recorded.events.front().frame, 1);

    auto file = std::filesystem::path(testing::TempDir()) / "input_recording_test.txt";
    std::string error;
    ASSERT_TRUE(saveRecording(recorded, file, error)) << error;
    auto loaded = loadRecording(file, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, recorded);  // floats come back bit for bit

    Runtime rt;
    Input input;
    InputStage stage(input);
    rt.addStage(&stage);
    // Moves the recording out, which is why it was compared with the original before this.
    auto& playback = stage.addSource(std::make_unique<PlaybackSource>(std::move(*loaded)));
    std::vector<Seen> replayed;
    for (int i = 0; i < kFrames; ++i) {
        // The frame count ends the playback, not the last event: it must still be running before
        // the seventh frame, which has no events.
        EXPECT_FALSE(playback.finished()) << i;
        rt.frame(1.0f / 60);
        replayed.push_back(see(input));
    }
    EXPECT_TRUE(playback.finished());
    EXPECT_EQ(replayed, original);
    rt.removeStage(&stage);
    std::filesystem::remove(file);
}

TEST(InputRecording, PlaybackScalesPointerPositionsToTheScreen) {
    InputRecording rec;
    rec.screenSize = {1280, 720};
    rec.frameCount = 1;
    // Recorded at (640, 180) on 1280 by 720 and played on 1920 by 1080: 640 * 1920 / 1280 is 960,
    // and 180 * 1080 / 720 is 270.
    rec.events.push_back({0, {InputEvent::Type::PointerPress, Key::A, {640, 180}}});
    Runtime rt;
    rt.setScreenSize({1920, 1080});
    Input input;
    PlaybackSource playback(rec);
    // There is no stage here, so polling and taking the snapshot are done by hand, in the order a
    // frame does them.
    playback.poll(rt, input);
    input.takeSnapshot();
    EXPECT_EQ(input.pointerPosition(), Vec2(960, 270));
}

TEST(InputRecording, BadTextIsRejectedWithFileAndLine) {
    const std::string head = "tabletennis-input-recording 1\nscreen 1280 720\nframes 3\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"something else\n", "r.txt:1: not an input recording"},
        {"tabletennis-input-recording 1\nscreen 0 720\n",
         "r.txt:2: expected 'screen WIDTH HEIGHT'"},
        {"tabletennis-input-recording 1\nscreen 1280 720\n", "r.txt:2: the recording ends before"},
        {head + "3 key down A\n", "r.txt:4: frame 3 is outside the recording's 3 frames"},
        {head + "2 key down A\n1 key up A\n", "r.txt:5: frame 1 comes after frame 2"},
        {head + "0 key down Foo\n", "r.txt:4: unknown key 'Foo'"},
        {head + "0 pointer move 1 x\n", "r.txt:4: bad pointer position '1 x'"},
        {head + "0 pointer hover 1 2\n", "r.txt:4: expected 'pointer down|move|up X Y'"},
        {head + "0 jump\n", "r.txt:4: expected 'FRAME key|pointer ...'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseRecording(c.text, "r.txt", error)) << c.text;
        // Compares as many characters as the table gives, so an entry may stop before the end of
        // the message.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
    std::string error;
    EXPECT_FALSE(loadRecording("/nonexistent/rec.txt", error));
    // A file that cannot be read has no line to point to, so the message carries the path alone.
    EXPECT_EQ(error, "/nonexistent/rec.txt: cannot read the input recording");
}
