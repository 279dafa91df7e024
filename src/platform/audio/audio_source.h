// A sound source on a scene object: its clip (play, stop, loop, volume, play on enable) and any
// number of one-shots over it. Silent without an AudioSystem service.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
  public:
    // What play() plays; null for none.
    AudioClipRef clip;
    // 0 to 1; read every frame, so a change is heard at once (one-shots scale it).
    float volume = 1.0f;
    // Read every frame: switching it off lets the clip end at the end of its current pass.
    bool loop = false;
    // Plays the clip each time the source becomes active and enabled.
    bool playOnEnable = false;
    // Background music: follows the player's music switch and volume rather than the effects'.
    bool music = false;

    // Plays when playOnEnable is set.
    void onEnable() override;
    // Stops everything this source plays: a hidden or destroyed object falls silent.
    void onDisable() override;
    // Plays the clip from its start, cutting a play of it already going (one-shots go on). Without
    // a clip it does nothing; on a source that is not active and enabled it logs a warning.
    void play();
    // Stops the clip and this source's one-shots.
    void stop();
    // Plays `c` once at volume * volumeScale over whatever this source is playing; several
    // one-shots overlap.
    void playOneShot(const AudioClipRef& c, float volumeScale = 1.0f);
    // While the clip or any one-shot of this source is sounding (also while globally paused).
    bool isPlaying() const;
    // Seconds into the clip started by play(); 0 when it is not playing.
    float time() const;

    // Scene fields clip, volume, loop, playOnEnable, music; operations Play and Stop.
    static void reflect(TypeBuilder<AudioSource>& t);

  private:
    // The runtime's audio system, joined to the runtime; null when none is installed.
    AudioSystem* system() const;
    bool canPlay(const char* what) const;
};

// Registers AudioSource for scene data.
void registerAudioComponents();

}  // namespace engine
