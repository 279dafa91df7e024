/*
 * Passes each frame's input from its sources to the snapshot; the recorder reads in between,
 * because pendingEvents covers only events since the last snapshot.
 */
#include "platform/input/input_stage.h"

#include <algorithm>

#include "platform/input/input_recording.h"

namespace engine {

void InputStage::removeSource(const InputSource& source) {
    std::erase_if(sources_, [&](const auto& s) { return s.get() == &source; });
}

void InputStage::beginFrame(Runtime& runtime) {
    for (auto& source : sources_) source->poll(runtime, input_);
    if (recorder_) recorder_->recordFrame(runtime, input_.pendingEvents());
    input_.takeSnapshot();
}

}  // namespace engine
