#pragma once
// Plays clips. The stand-in makes no sound: it keeps what it was told (the last calls, for tests)
// and logs each call at info, e.g. "audio: play theme loop=true volume=1". A clip that does not
// loop stops playing once its length has passed.
#include <deque>
#include <string>

#include "engine/assets/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/util/RecentList.h"

namespace Engine {

class AudioSource : public Component {
    ENGINE_TYPE_NAME("Engine.AudioSource")
public:
    struct Call {
        enum Kind { Play, Stop, OneShot } kind;
        std::string clip;  // "none" without one
        bool loop = false;
        float volume = 0.f;  // what the listener hears: the source's volume, times the scale of a one-shot
    };

    Ref<AudioClip> clip;
    bool loop = false;
    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1

    void Play();  // from the start, also when already playing
    void Stop();
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.f);
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

    // The most recent calls, oldest first (a bounded list).
    const std::deque<Call>& calls() const { return calls_.items(); }

    void Update() override;

private:
    void Note(Call c);
    float volume_ = 1.f;
    bool playing_ = false;
    float time_ = 0.f;
    RecentList<Call> calls_;
};

}  // namespace Engine
