#pragma once
// The sound manager: a looping background source, one-shot effects at `effectVolume`, and voice
// clips built from raw samples. Effects play on a source of their own, so the music's volume
// (even 0) never changes how loud an effect is.
#include <memory>
#include <vector>

#include "app/Base.h"
#include "engine/assets/AudioClip.h"
#include "engine/media/AudioSource.h"

namespace HostFramework {

class SoundManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.SoundManager")
public:
    float effectVolume = 1.f;
    Engine::AudioSource* BGaudio() const { return bg_.get(); }
    Engine::AudioSource* VoiceAudio() const { return voice_.get(); }

    void Start() override;

    void PlayBacksound(Engine::AudioClip* clip);
    void StopBackground();
    void PlaySoundEffect(Engine::AudioClip* clip);
    // Mono 8000 Hz samples; an empty list is an argument error.
    void PlayVoice(const std::vector<float>& samples);

private:
    Engine::Ref<Engine::AudioSource> bg_, voice_, effects_;
    std::shared_ptr<Engine::AudioClip> voiceClip_;
};

}  // namespace HostFramework
