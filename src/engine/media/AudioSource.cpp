#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Types.h"
#include "engine/util/NumberText.h"

namespace Engine {

namespace {
std::string ClipName(const AudioClip* c) { return c ? c->name() : "none"; }
}  // namespace

void AudioSource::setVolume(float v) { volume_ = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }

void AudioSource::Play() {
    playing_ = true;
    time_ = 0.f;
    Note({Call::Play, ClipName(clip.get()), loop, volume_});
    Log::Info("audio: play " + ClipName(clip.get()) + " loop=" + (loop ? "true" : "false") + " volume=" + FloatText(volume_));
}

void AudioSource::Stop() {
    if (playing_) Log::Info("audio: stop " + ClipName(clip.get()));
    playing_ = false;
    time_ = 0.f;
    Note({Call::Stop, ClipName(clip.get()), loop, volume_});
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot) throw ArgumentError("PlayOneShot was called with a null audio clip");
    const float heard = volume_ * volumeScale;
    Note({Call::OneShot, oneShot->name(), false, heard});
    Log::Info("audio: one-shot " + oneShot->name() + " volume=" + FloatText(heard));
}

void AudioSource::Update() {
    if (!playing_) return;
    time_ += float(Runtime::Current().clock().deltaTime);
    const AudioClip* c = clip.get();
    if (!loop && (!c || (c->length() > 0.f && time_ >= c->length()))) {
        playing_ = false;
        time_ = 0.f;
    }
}

void AudioSource::Note(Call c) { calls_.Add(std::move(c)); }

namespace {
const bool registered = [] {
    Types::Register<AudioSource>("Engine.AudioSource")
        .Field("loop", &AudioSource::loop)
        .Field("volume", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<AudioSource&>(c).setVolume(v.get<float>());
        });
    return true;
}();
}  // namespace

}  // namespace Engine
