#include "ui/media/SoundManager.h"

#include "engine/core/SceneObject.h"
#include "lua/Lua.h"

namespace HostFramework {

void SoundManager::Start() {
    Engine::SceneObject* o = gameObject();
    bg_ = o->GetComponent<Engine::AudioSource>();
    if (!bg_) bg_ = o->AddComponent<Engine::AudioSource>();
    voice_ = o->AddComponent<Engine::AudioSource>();
    effects_ = o->AddComponent<Engine::AudioSource>();
}

void SoundManager::PlayBacksound(Engine::AudioClip* clip) {
    Engine::AudioSource* bg = bg_.get();
    if (!bg) throw Engine::NullReference("SoundManager: no background source");
    if (bg->clip && bg->clip.get() != clip) StopBackground();
    bg->loop = true;
    bg->clip = clip;
    bg->Play();
}

void SoundManager::StopBackground() {
    Engine::AudioSource* bg = bg_.get();
    if (!bg) throw Engine::NullReference("SoundManager: no background source");
    bg->Stop();
    bg->clip = nullptr;
}

void SoundManager::PlaySoundEffect(Engine::AudioClip* clip) {
    if (!clip) return;
    Engine::AudioSource* effects = effects_.get();
    if (!effects) throw Engine::NullReference("SoundManager: no effect source");
    effects->PlayOneShot(clip, effectVolume);
}

void SoundManager::PlayVoice(const std::vector<float>& samples) {
    if (samples.empty()) throw Engine::ArgumentError("PlayVoice: no samples");
    Engine::AudioSource* voice = voice_.get();
    if (!voice) throw Engine::NullReference("SoundManager: no voice source");
    auto clip = Engine::AudioClip::Create("Voice", int(samples.size()), 1, 8000, false);
    clip->SetData(samples, 0);
    voice->clip = clip.get();
    voice->Play();
    // The clip it replaces is destroyed with its last owner here, not kept for the process's life.
    if (voiceClip_) voiceClip_->Destroy();
    voiceClip_ = std::move(clip);
}

namespace {
Lua::Registration reg([] {
    Lua::Class<SoundManager>("HostFramework.SoundManager")
        .Base<Manager>()
        .Method("PlayBacksound", &SoundManager::PlayBacksound)
        .Method("StopBackground", &SoundManager::StopBackground)
        .Method("PlaySoundEffect", &SoundManager::PlaySoundEffect)
        .Method("PlayVoice", &SoundManager::PlayVoice)
        .Property("BGaudio", [](SoundManager& s) { return s.BGaudio(); })
        .Property("VoiceAudio", [](SoundManager& s) { return s.VoiceAudio(); })
        .Property("effectVolume", &SoundManager::effectVolume);
});
}  // namespace

}  // namespace HostFramework
