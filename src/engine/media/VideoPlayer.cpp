#include "engine/media/VideoPlayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Types.h"
#include "engine/util/NumberText.h"

namespace Engine {

std::string VideoPlayer::ClipName() const {
    const VideoClip* c = clip.get();
    return c ? c->name() : std::string("(no clip)");
}

double VideoPlayer::length() const {
    const VideoClip* c = clip.get();
    return c ? c->length() : 0.0;
}

void VideoPlayer::setTime(double t) {
    time_ = t < 0 ? 0 : t;
    Log::Info("video: seek " + ClipName() + " " + DoubleText(time_));
}

void VideoPlayer::Play() {
    if (playing_) return;
    prepared_ = clip.get() != nullptr;
    playing_ = true;
    Log::Info("video: play " + ClipName());
}

void VideoPlayer::Pause() {
    if (!playing_) return;
    playing_ = false;
    Log::Info("video: pause " + ClipName());
}

void VideoPlayer::Prepare() { prepared_ = clip.get() != nullptr; }

void VideoPlayer::SetClip(VideoClip* c) {
    clip = AssetLink<VideoClip>(c);
    prepared_ = false;
    time_ = 0;
}

void VideoPlayer::Update() {
    if (!playing_) return;
    time_ += Runtime::Current().clock().unscaledDeltaTime;
    const double end = length();
    if (end <= 0 || time_ < end) return;
    if (isLooping) {
        time_ = std::fmod(time_, end);
    } else {
        time_ = end;
        playing_ = false;
        Log::Info("video: end " + ClipName());
    }
}

namespace {
const bool registered = [] {
    Types::Register<VideoPlayer>("Engine.VideoPlayer")
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("clip", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<VideoPlayer&>(c).clip = AssetLink<VideoClip>::FromJson(v);
        });
    return true;
}();
}  // namespace

}  // namespace Engine
