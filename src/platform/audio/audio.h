// Sound: clips, sources on scene objects, one-shots, and the global pause. The audio system keeps
// the state of every play (what, where, how loud) whichever backend makes it heard, so headless
// runs and tests can ask what played.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/reflection.h"

namespace engine {

// A sound file's samples; `name` is its path below the asset folder ("sounds/hit.wav").
struct AudioClip {
    std::string name;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// One play that reached the audio system.
struct PlayedSound {
    std::string object;  // path of the source's object
    std::string clip;
    float volume = 1.0f;
    bool oneShot = false;
    std::int64_t frame = 0;
};

// Makes sources heard; the silent default plays nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const PlayedSound&) {}
    virtual void stop(const std::string& /*object*/) {}
    virtual void setPaused(bool) {}
};

// The runtime's audio service.
class AudioSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = std::make_unique<AudioBackend>())
        : backend_(std::move(backend)) {}
    // The global pause: every source stands still while it is set.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void play(PlayedSound sound);
    void stop(const std::string& object) { backend_->stop(object); }
    // Every play so far, oldest first (bounded: the oldest are dropped past 4096).
    const std::vector<PlayedSound>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }
    int countPlayed(const std::string& clip) const;

private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<PlayedSound> played_;
    bool paused_ = false;
};

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnEnable = false;

    void onEnable() override;
    void onDisable() override;
    void play();
    void stop();
    // Plays `c` once over whatever this source is playing.
    void playOneShot(const AudioClipRef& c, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_; }

    static void reflect(TypeBuilder<AudioSource>& t);

private:
    AudioSystem* system() const;
    bool playing_ = false;
};

void registerAudioComponents();

// Clips are named in scene data by their path below the asset folder.
template <>
struct FieldCodec<AudioClipRef> {
    static FieldResult read(const Json& j, AudioClipRef& out, LoadContext& ctx);
};

}  // namespace engine
