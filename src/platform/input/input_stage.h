// Frame step 1: the sources hand in their events, then the input service takes the frame's
// snapshot.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace engine {

class InputRecorder;

// Something that feeds input: the device, a script, a recording being played back.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // Called at the start of every frame, before the snapshot; feed this frame's events here.
    virtual void poll(Runtime& runtime, Input& feed) = 0;
};

class InputStage : public FrameStage {
  public:
    // `input` must outlive the stage (it is normally the runtime's Input service).
    explicit InputStage(Input& input) : input_(input) {}

    Input& input() const { return input_; }

    // Takes ownership; sources are polled in the order they were added. Returns the source.
    template <class T>
    T& addSource(std::unique_ptr<T> source) {
        T& ref = *source;
        sources_.push_back(std::move(source));
        return ref;
    }
    // Drops (and destroys) that source; no-op if it is not here.
    void removeSource(const InputSource& source);
    std::size_t sourceCount() const { return sources_.size(); }

    // Sees every frame's events after all sources have fed them; null to stop. Not owned.
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

    // Polls the sources, hands the frame's events to the recorder, takes the snapshot.
    void beginFrame(Runtime& runtime) override;
    // Every scene starts with the cursor shown; a scene that wants it hidden hides it at its start.
    void sceneLoaded(Runtime&) override { input_.setCursorVisible(true); }

  private:
    Input& input_;
    std::vector<std::unique_ptr<InputSource>> sources_;
    InputRecorder* recorder_ = nullptr;
};

}  // namespace engine
