#pragma once
// The registry of track, clip-asset and marker kinds by type name: a timeline's JSON names its kinds,
// and other layers add their own here.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Marker;
class PlayableAsset;
class TrackAsset;

class TimelineKinds {
public:
    using TrackFactory = std::function<std::shared_ptr<TrackAsset>()>;
    using ClipFactory = std::function<std::shared_ptr<PlayableAsset>()>;
    using MarkerFactory = std::function<std::shared_ptr<Marker>()>;

    template <class T>
    static void RegisterTrack() {
        AddTrack(std::string(T::StaticTypeName), [] { return std::make_shared<T>(); });
    }
    template <class T>
    static void RegisterClip() {
        AddClip(std::string(T::StaticTypeName), [] { return std::make_shared<T>(); });
    }
    static void AddTrack(const std::string& type, TrackFactory f);
    static void AddClip(const std::string& type, ClipFactory f);
    static void AddMarker(const std::string& type, MarkerFactory f);
    // Nothing for an unknown kind.
    static std::shared_ptr<TrackAsset> MakeTrack(std::string_view type);
    static std::shared_ptr<PlayableAsset> MakeClip(std::string_view type);
    static std::shared_ptr<Marker> MakeMarker(std::string_view type);
};

}  // namespace Engine
