#pragma once
// Keeps a video player in step with the timeline: while the timeline advances with real time the
// video plays on its own; whenever it jumps, is held, scrubbed or runs at another speed the video is
// set to the timeline's position and held paused.
#include "engine/assets/VideoClip.h"
#include "engine/media/Playable.h"
#include "engine/media/PlayableBehaviour.h"
#include "engine/media/VideoPlayer.h"

namespace HostFramework {

class PlayableVideoBehaviour : public Engine::PlayableBehaviour {
public:
    // Steps closer than this to the real frame time count as real-time playback.
    static constexpr double kInStep = 0.002;

    Engine::Ref<Engine::VideoClip> Clip;
    float Offset = 0.f;

    // Throws InvalidCast when the bound object is not a video player.
    void ProcessFrame(Engine::Playable& playable, Engine::Object* playerData) override;
    void OnBehaviourPause(Engine::Playable& playable) override;

private:
    // Gives the player this clip's video when it holds another one, and prepares it, so each clip
    // of a track plays its own video.
    void PrepareVideo();

    Engine::Ref<Engine::VideoPlayer> _player;
};

}  // namespace HostFramework
