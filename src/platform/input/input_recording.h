// Recording input frame by frame and playing it back. A recording keeps the events that every
// frame's snapshot was made of, so playing it back gives the same snapshots (pointer positions are
// scaled when the screen size differs from the recorded one).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_stage.h"

namespace engine {

struct RecordedEvent {
    std::int64_t frame = 0;  // 0 = the first recorded frame
    InputEvent event;

    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

struct InputRecording {
    Vec2 screenSize{1280.0f, 720.0f};   // pixels, of the first recorded frame
    std::int64_t frameCount = 0;        // frames recorded, with or without events
    std::vector<RecordedEvent> events;  // by frame, then in the order they were fed

    friend bool operator==(const InputRecording&, const InputRecording&) = default;
};

// The recording as text, one event a line (see docs/scripts.md, "Recordings").
std::string formatRecording(const InputRecording& recording);
// Reads formatRecording's text; nullopt with "FILE:LINE: message" in `error` when it is bad.
std::optional<InputRecording> parseRecording(std::string_view text, std::string_view file,
                                             std::string& error);
// File versions of the two; false / nullopt with a message naming the file on failure.
bool saveRecording(const InputRecording& recording, const std::filesystem::path& file,
                   std::string& error);
std::optional<InputRecording> loadRecording(const std::filesystem::path& file, std::string& error);

// Keeps each frame's events; attach with InputStage::setRecorder.
class InputRecorder {
  public:
    // Called by the stage once a frame with everything fed for that frame.
    void recordFrame(const Runtime& runtime, std::span<const InputEvent> events);
    const InputRecording& recording() const { return recording_; }
    void clear() { recording_ = {}; }

  private:
    InputRecording recording_;
};

// Feeds a recording's events frame by frame, from the frame it is first polled.
class PlaybackSource : public InputSource {
  public:
    explicit PlaybackSource(InputRecording recording) : recording_(std::move(recording)) {}
    void poll(Runtime& runtime, Input& feed) override;
    // Every recorded frame has been played.
    bool finished() const { return frame_ >= recording_.frameCount; }

  private:
    InputRecording recording_;
    std::int64_t frame_ = 0;
    std::size_t next_ = 0;  // first event not yet fed
};

}  // namespace engine
