#pragma once
// What the scripts look up in a director's timeline (tracks, clips, bindings, signal emitters) and
// how they steer it (speed, state). Errors reach the calling script: a director without a timeline
// is a null reference, an asset that is not a timeline an invalid cast.
#include <map>
#include <memory>
#include <string>

#include "engine/media/AnimationPlayableAsset.h"
#include "engine/media/Director.h"
#include "engine/media/PlayableBinding.h"
#include "engine/media/SignalEmitter.h"
#include "engine/media/TimelineClip.h"
#include "engine/media/TrackAsset.h"
#include "engine/media/TransformTweenClip.h"

namespace HostFramework {

class TimeLineUtils {
public:
    // The first output track of that name (ordinal), in output-track order; nothing when none matches.
    static Engine::TrackAsset* GetTrackAsset(Engine::Director* director, const std::string& trackName);
    // The first clip of that display name on the track: its asset as an animation clip (nothing for
    // another kind), and the clip in `timelineClip`. Nothing and no clip when none matches; a
    // missing track is a null reference.
    static Engine::AnimationPlayableAsset* GetPlayableAsset(Engine::Director* director, const std::string& trackName,
                                                            const std::string& clipName, Engine::TimelineClip*& timelineClip);
    static Engine::TransformTweenClip* GetTransformClip(Engine::Director* director, const std::string& trackName,
                                                        const std::string& clipName);
    // Stream name -> output; of two outputs with the same stream name the first stays.
    static std::map<std::string, std::shared_ptr<Engine::PlayableBinding>> GetPlayableBindDict(Engine::Director* director);
    // Marker name -> signal emitter; of two with the same name the later one stays. No marker track,
    // or a marker that is no signal emitter, is an error.
    static std::map<std::string, Engine::SignalEmitter*> GetSignalEmitters(Engine::Director* director);
    // The speed of the playing graph's root playable (the graph must exist).
    static void SetTimeLineSpeed(Engine::Director* director, double speed);
    // 0 paused, 1 playing.
    static int GetDirectorState(Engine::Director* director);
};

}  // namespace HostFramework
