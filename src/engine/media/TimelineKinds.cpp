#include "engine/media/TimelineKinds.h"

#include <map>
#include <mutex>

#include "engine/media/Marker.h"
#include "engine/media/PlayableAsset.h"
#include "engine/media/TrackAsset.h"

namespace Engine {

namespace {

struct KindTable {
    std::mutex mutex;  // bundles may be read off the main thread
    std::map<std::string, TimelineKinds::TrackFactory, std::less<>> tracks;
    std::map<std::string, TimelineKinds::ClipFactory, std::less<>> clips;
    std::map<std::string, TimelineKinds::MarkerFactory, std::less<>> markers;
};
KindTable& Kinds() {
    static KindTable t;
    return t;
}

template <class Map>
auto Make(Map& map, std::string_view type) -> decltype(map.begin()->second()) {
    std::function<decltype(map.begin()->second())()> f;
    {
        std::lock_guard lock(Kinds().mutex);
        auto it = map.find(type);
        if (it == map.end()) return nullptr;
        f = it->second;
    }
    return f();
}

}  // namespace

void TimelineKinds::AddTrack(const std::string& type, TrackFactory f) {
    std::lock_guard lock(Kinds().mutex);
    Kinds().tracks[type] = std::move(f);
}
void TimelineKinds::AddClip(const std::string& type, ClipFactory f) {
    std::lock_guard lock(Kinds().mutex);
    Kinds().clips[type] = std::move(f);
}
void TimelineKinds::AddMarker(const std::string& type, MarkerFactory f) {
    std::lock_guard lock(Kinds().mutex);
    Kinds().markers[type] = std::move(f);
}
std::shared_ptr<TrackAsset> TimelineKinds::MakeTrack(std::string_view type) { return Make(Kinds().tracks, type); }
std::shared_ptr<PlayableAsset> TimelineKinds::MakeClip(std::string_view type) { return Make(Kinds().clips, type); }
std::shared_ptr<Marker> TimelineKinds::MakeMarker(std::string_view type) { return Make(Kinds().markers, type); }

}  // namespace Engine
