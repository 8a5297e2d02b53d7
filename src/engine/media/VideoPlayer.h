#pragma once
// A video player as far as timelines and scripts drive it: a clip, a play position advancing on the
// unscaled clock while playing, and the play, pause and seek commands, each logged at info
// ("video: play intro", "video: seek intro 1.25", "video: pause intro"). No frames are decoded.
#include "engine/assets/AssetLink.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/Component.h"

namespace Engine {

// Who sets the play position: the player's own clock, the owner (internal) or an outside clock.
enum class VideoTimeReference { Freerun = 0, InternalTime = 1, ExternalTime = 2 };

class VideoPlayer : public Component {
    ENGINE_TYPE_NAME("Engine.VideoPlayer")
public:
    AssetLink<VideoClip> clip;
    VideoTimeReference timeReference = VideoTimeReference::Freerun;
    bool isLooping = false;

    bool isPlaying() const { return playing_; }
    bool isPrepared() const { return prepared_; }
    double time() const { return time_; }
    // A seek; logged.
    void setTime(double t);
    // The clip's length (0 without a clip).
    double length() const;

    void Play();
    void Pause();
    // Readies the current clip; a player without a clip is never prepared.
    void Prepare();
    // A new clip unprepares the player and starts it at 0.
    void SetClip(VideoClip* c);

    void Update() override;

private:
    std::string ClipName() const;

    double time_ = 0;
    bool playing_ = false;
    bool prepared_ = false;
};

}  // namespace Engine
