// Timelines, their director and the video player as the scripts see them.
#include "engine/core/SceneObject.h"
#include "engine/media/AnimationPlayableAsset.h"
#include "engine/media/Director.h"
#include "engine/media/Marker.h"
#include "engine/media/PlayableAsset.h"
#include "engine/media/PlayableBinding.h"
#include "engine/media/SignalEmitter.h"
#include "engine/media/TimelineClip.h"
#include "engine/media/TrackAsset.h"
#include "engine/media/TransformTweenClip.h"
#include "engine/media/VideoPlayer.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace Lua {
namespace {

using namespace Engine;

// One lambda, handed to a file-scope Registration object, describes these host types to the
// binding layer. A Class chain gives the type its dotted script name, its base and its members;
// FillMembers then copies inherited members down, and BindStatics turns the name into nested
// tables. Enum values leave as plain ints. A property given only a getter lambda has nothing to
// write with, so assigning to it in a script ends in the "cannot set field" error.
Registration reg([] {
    Class<Director>("Engine.Director")
        .Base<Component>()
        .Property("time", [](Director& d) { return d.time; }, [](Director& d, double t) { d.time = t; })
        .Property("state", [](Director& d) { return int(d.state()); })
        .Property("duration", [](Director& d) { return d.duration(); })
        .Property(
            "playableAsset", [](Director& d) -> Object* { return d.playableAsset.get(); },
            [](Director& d, Object* o) {
                // A null argument stays null through the cast and passes the check below, so
                // scripts can assign nil to clear the asset.
                auto* asset = dynamic_cast<Asset*>(o);
                // Testing o first keeps a null from being reported as a wrong type, and makes the
                // o->name() call valid.
                if (o && !asset) throw InvalidCast("playableAsset: " + o->name() + " is not an asset");
                d.playableAsset = AssetLink<Asset>(asset);
            })
        .Method("Play", &Director::Play)
        .Method("Pause", &Director::Pause)
        .Method("Stop", &Director::Stop)
        .Method("Evaluate", &Director::Evaluate)
        .Method("SetGenericBinding", &Director::SetGenericBinding)
        .Method("GetGenericBinding", &Director::GetGenericBinding)
        .Method("SetReferenceValue", &Director::SetReferenceValue)
        .Method("GetReferenceValue", &Director::GetReferenceValue);

    // Unlike the director's plain time field, a write here goes through setTime, and a new clip
    // goes through SetClip, so the player can react to both.
    Class<VideoPlayer>("Engine.VideoPlayer")
        .Base<Component>()
        .Property("time", [](VideoPlayer& v) { return v.time(); }, [](VideoPlayer& v, double t) { v.setTime(t); })
        .Property("isPlaying", [](VideoPlayer& v) { return v.isPlaying(); })
        .Property("isPrepared", [](VideoPlayer& v) { return v.isPrepared(); })
        .Property("length", [](VideoPlayer& v) { return v.length(); })
        .Property("timeReference", [](VideoPlayer& v) { return int(v.timeReference); })
        .Property("isLooping", &VideoPlayer::isLooping)
        .Property("clip", [](VideoPlayer& v) { return v.clip.get(); }, [](VideoPlayer& v, VideoClip* c) { v.SetClip(c); })
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Prepare", &VideoPlayer::Prepare);

    Class<TrackAsset>("Engine.Timeline.TrackAsset")
        .Base<Object>()
        .Method("GetClips", [](TrackAsset& t) {
            // The track keeps its clips in owning pointers, so scripts get a new list of raw ones.
            // Changing that list leaves the track as it was.
            std::vector<TimelineClip*> out;
            for (auto& c : t.GetClips()) out.push_back(c.get());
            return out;
        });
    Class<TimelineClip>("Engine.Timeline.TimelineClip")
        .Base<Object>()
        .Property("displayName", [](TimelineClip& c) { return c.displayName(); })
        .Property("start", [](TimelineClip& c) { return c.start; })
        .Property("duration", [](TimelineClip& c) { return c.duration; })
        .Property("asset", [](TimelineClip& c) { return c.asset.get(); });
    // Has no members of its own; it exists so that the two clip asset types below can name it as
    // their base.
    Class<PlayableAsset>("Engine.Timeline.PlayableAsset").Base<Object>();
    Class<AnimationPlayableAsset>("Engine.Timeline.AnimationPlayableAsset")
        .Base<PlayableAsset>()
        .Property("clip", &AnimationPlayableAsset::clip);
    // Both positions are optional. An unset one reads as (0, 0, 0), the same as a real zero, and
    // writing that value back makes it set.
    Class<TransformTweenClip>("Engine.Timeline.TransformTweenClip")
        .Base<PlayableAsset>()
        .Property("fromPosition", [](TransformTweenClip& c) { return c.from.position.value_or(glm::vec3(0.f)); },
                  [](TransformTweenClip& c, glm::vec3 p) { c.from.position = p; })
        .Property("toPosition", [](TransformTweenClip& c) { return c.to.position.value_or(glm::vec3(0.f)); },
                  [](TransformTweenClip& c, glm::vec3 p) { c.to.position = p; });
    Class<PlayableBinding>("Engine.Timeline.PlayableBinding")
        .Base<Object>()
        .Property("streamName", [](PlayableBinding& b) { return b.streamName(); })
        .Property("sourceObject", [](PlayableBinding& b) { return b.sourceObject.get(); });
    Class<Marker>("Engine.Timeline.Marker").Base<Object>().Property("time", [](Marker& m) { return m.time; });
    // The inherited time property comes from Marker.
    Class<SignalEmitter>("Engine.Timeline.SignalEmitter").Base<Marker>().Property("signal", [](SignalEmitter& s) {
        return s.signal;
    });
});

}  // namespace
}  // namespace Lua
