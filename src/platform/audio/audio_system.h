// The runtime's audio service: every voice that plays (its clip, cursor, volume), the global
// pause, and a record of what played. It keeps this state whichever backend makes the sound
// heard, so headless runs and tests see exactly what a window run would play.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/runtime.h"

namespace engine {

class AudioSource;

// One play that reached the audio system.
struct PlayedSound {
    std::string object;  // path of the source's object
    std::string clip;
    float volume = 1.0f;
    bool oneShot = false;
    std::int64_t frame = 0;
};

// What a sound is, for the player's volume and mute switches: the background music or an effect
// (everything else: hits, clicks, jingles).
enum class AudioChannel { Effects = 0, Music = 1 };

// A voice as it stands now (diagnostics and tests).
struct VoiceState {
    VoiceId id = 0;
    const AudioSource* source = nullptr;  // null for a sound played by name
    AudioClipRef clip;
    double time = 0.0;    // seconds into the clip
    float volume = 1.0f;  // as heard: the source's volume times its channel's
    bool loop = false;
    bool oneShot = false;
    AudioChannel channel = AudioChannel::Effects;
};

// Voices advance by each frame's real (unscaled) time, because sound runs in real time whatever
// the game's time scale is: joining a runtime installs a small frame stage that calls update().
class AudioSystem : public std::enable_shared_from_this<AudioSystem> {
  public:
    // Null means the silent backend.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Makes a system (null backend: silent), installs it as `runtime`'s service and joins it.
    static AudioSystem& install(Runtime& runtime, std::unique_ptr<AudioBackend> backend = nullptr);
    // From now on `runtime`'s frames advance this system, and clip names resolve below its asset
    // folder. Sources join their runtime's system on first use, so a plain setService works too.
    // The system must be owned by a shared_ptr (as services are).
    void join(Runtime& runtime);

    // The backend this system drives (silent, sdl, ...).
    AudioBackend& backend() const { return *backend_; }
    // The clip `name` ("sounds/hit.wav") below the joined runtime's asset folder, loaded once per
    // process. Null with `error` naming the file when the name or the file is bad.
    AudioClipRef loadClip(std::string_view name, std::string& error) const;

    // The global pause: every voice stands still (also ones started meanwhile) and resumes where
    // it was.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Held apart from the game's pause: the player left (the window or page lost the focus).
    // Voices stand still while either holds, so resuming one leaves the other in force.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }

    // The player's volume (0 to 1) and mute of a channel, on top of each source's volume. Applied
    // to the playing voices at once, not at the next frame, so a mute is heard at once.
    void setChannelVolume(AudioChannel channel, float volume);
    float channelVolume(AudioChannel channel) const { return channels_[index(channel)].volume; }
    void setChannelMuted(AudioChannel channel, bool muted);
    bool channelMuted(AudioChannel channel) const { return channels_[index(channel)].muted; }
    // The factor that channel's voices get now (0 while muted).
    float channelGain(AudioChannel channel) const;
    // Advances every voice by `realSeconds` unless paused; a non-looping voice ends at the end of
    // its clip. The joined runtime calls it at the start of each frame.
    void update(float realSeconds);

    // Plays the clip named `sound.clip` once on the effects channel, tied to no source (interface
    // clicks); `sound.object`
    // labels it in played() and for stop(object). An unknown clip is logged and nothing plays.
    void play(PlayedSound sound);
    // Stops every voice of the object at path `object` (its sources' and those played by name).
    void stop(const std::string& object);
    // Stops every voice (sources stay as they are otherwise).
    void stopAll();

    // The latest plays, oldest first (at most kPlayedLog; older ones are dropped).
    std::vector<PlayedSound> played() const;
    // Forgets the record of plays; what is playing goes on.
    void clearPlayed();
    // How many of played() used that clip.
    int countPlayed(const std::string& clip) const;
    static constexpr std::size_t kPlayedLog = 4096;

    // Voices playing now, in the order they started.
    std::vector<VoiceState> voices() const;
    // Number of voices playing now.
    int voiceCount() const { return static_cast<int>(voices_.size()); }

  private:
    friend class AudioSource;
    friend class AudioClock;
    struct Voice {
        VoiceId id = 0;
        const AudioSource* source = nullptr;
        // Tells a freed source from a new one at the same address.
        std::weak_ptr<const Component> owner;
        const std::string* label = nullptr;  // object path of a voice played by name
        AudioClipRef clip;
        double time = 0.0;
        float volumeScale = 1.0f;  // one-shot scale, or the whole volume of a voice played by name
        float volume = 1.0f;       // as last told to the backend
        bool loop = false;
        bool oneShot = false;
    };
    struct Channel {
        float volume = 1.0f;
        bool muted = false;
    };
    static std::size_t index(AudioChannel c) { return static_cast<std::size_t>(c); }
    // Tells the backend the volumes that changed since it was last told.
    void pushVolumes();
    // Paths and clip names, kept once each: recording a play then allocates nothing after the
    // first time a name is seen, so a rally's hit sounds do not touch the heap.
    struct Record {
        const std::string* object = nullptr;
        const std::string* clip = nullptr;
        float volume = 1.0f;
        bool oneShot = false;
        std::int64_t frame = 0;
    };

    // Used by AudioSource.
    void startVoice(AudioSource& source, const AudioClipRef& clip, float volumeScale, bool oneShot);
    void stopVoices(const AudioSource& source, bool oneShotsToo);
    bool hasVoices(const AudioSource& source) const;
    double clipTime(const AudioSource& source) const;

    VoiceId startVoice(Voice voice, const std::string* object, std::int64_t frame);
    bool owns(const Voice& v, const AudioSource& source) const;
    bool sourceGone(const Voice& v) const;
    AudioChannel channelOf(const Voice& v) const;
    void effective(const Voice& v, float& volume, bool& loop) const;
    const std::string* intern(std::string_view text);
    void record(const std::string* object, const std::string* clip, float volume, bool oneShot,
                std::int64_t frame);

    std::unique_ptr<AudioBackend> backend_;
    const Runtime* runtime_ = nullptr;  // the joined runtime; cleared when it goes
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    bool paused_ = false;
    bool suspended_ = false;
    std::array<Channel, 2> channels_{};

    std::set<std::string, std::less<>> names_;
    std::string pathBuffer_;
    std::vector<Record> log_;  // a ring once full
    std::size_t logHead_ = 0;
};

}  // namespace engine
