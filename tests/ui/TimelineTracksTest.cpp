// Video and subtitle tracks played by a director on the manual clock, and what the scripts see of a
// timeline through TimeLineUtils.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetMakers.h"
#include "engine/assets/Mp4Header.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/media/Director.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptHost.h"
#include "ui/media/PlayableVideoAsset.h"
#include "ui/media/Subtitles.h"
#include "ui/media/SubtitlesControlClip.h"
#include "ui/media/TimeLineUtils.h"

using namespace Engine;
using namespace HostFramework;

namespace {

// Frame counts below turn into timeline seconds through this step: 30 frames are 0.5 s, 70 about
// 1.17 s.
constexpr double kFrame = 1.0 / 60.0;

// The first asset made from the bytes. A failed import records a test failure with its error text
// but does not stop the test, so a caller must be ready for null; Make asserts on it.
std::shared_ptr<Asset> Load(const char* path, AssetKind kind, std::string bytes) {
    std::string error;
    auto assets = MakeAssets(path, kind, std::move(bytes), error);
    EXPECT_FALSE(assets.empty()) << error;
    return assets.empty() ? nullptr : assets[0];
}

// Builds a video from an MP4 header alone, with no picture data. With 1000 units to the second,
// millis is the length directly: 2500 gives the 2.5 s that the outro clip later reports.
std::shared_ptr<VideoClip> Video(const char* name, uint32_t millis) {
    auto bytes = MakeMp4Header(1000, millis);
    return std::static_pointer_cast<VideoClip>(
        Load((std::string("Res/") + name + ".mp4").c_str(), AssetKind::Video, std::string(bytes.begin(), bytes.end())));
}

// A director playing one timeline; the video track "Video" is bound to the player "Screen", the
// subtitle track "Subs" to "Caption" (a Subtitles component with its image).
class TimelineTracksTest : public ::testing::Test {
protected:
    // Builds the whole scene for one timeline and points the fields at the new objects, so a test
    // may call it again for each of its cases. The assertion returns from this function alone,
    // before the director is created.
    void Make(const std::string& json) {
        timeline = std::static_pointer_cast<TimelineAsset>(Load("Res/Cut.playable", AssetKind::Timeline, json));
        ASSERT_TRUE(timeline);
        director = SceneObject::Create("Cutscene")->AddComponent<Director>();
        // The tests start the timeline themselves with Play or Scrub; some step a frame first, and
        // the timeline must not begin by itself during it.
        director->playOnAwake = false;
        director->playableAsset = AssetLink<Asset>(timeline.get());
        // The names under which the JSON's "Clip" values are looked up. A name not set here, such
        // as "nowhere", leaves its clip without a video.
        director->SetReferenceValue("introVideo", intro.get());
        director->SetReferenceValue("outroVideo", outro.get());
        player = SceneObject::Create("Screen")->AddComponent<VideoPlayer>();
        // A video no track uses, so a test can tell that a clip's video took its place.
        player->clip = AssetLink<VideoClip>(idle.get());
        director->SetBindingByName("Video", player);
        auto* caption = SceneObject::Create("Caption");
        UI::RectOf(caption);
        image = caption->AddComponent<UI::Image>();
        subtitles = caption->AddComponent<Subtitles>();
        subtitles->Img = image;
        director->SetBindingByName("Subs", subtitles);
    }
    // One track with a single 4 s clip, to be placed inside a "tracks" array. std::to_string
    // writes the offset in plain decimals, 0.5 as 0.500000, which is a valid JSON number.
    static std::string VideoTrack(float offset) {
        return R"({"type": "HostFramework.PlayableVideoTrack", "name": "Video", "clips": [
          {"name": "intro", "start": 0, "duration": 4, "asset": {"type": "HostFramework.PlayableVideoAsset",
           "Clip": "introVideo", "Offset": )" +
               std::to_string(offset) + "}}]}";
    }
    // Evaluates at a chosen time without Play and without stepping a frame.
    void Scrub(double t) {
        director->time = t;
        director->Evaluate();
    }

    // Declared first, so it is constructed before the log and the assets and destroyed after them.
    Runtime rt;
    LogCapture log;
    std::shared_ptr<VideoClip> intro = Video("intro", 4000), outro = Video("outro", 2500), idle = Video("idle", 1000);
    std::shared_ptr<TimelineAsset> timeline;
    // Null until Make runs. These are plain pointers to components made through AddComponent; the
    // fixture does not delete them.
    Director* director = nullptr;
    VideoPlayer* player = nullptr;
    UI::Image* image = nullptr;
    Subtitles* subtitles = nullptr;
};

}  // namespace

// 30 frames put the director near 0.5 s, well inside the 4 s clip, so a single play and no seek is
// the expected log.
TEST_F(TimelineTracksTest, InStepWithRealTimeTheVideoPlaysOnItsOwnWithoutASeek) {
    Make(R"({"tracks": [)" + VideoTrack(0) + "]}");
    director->Play();
    rt.StepFrames(30, kFrame);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip.get(), intro.get()) << "the clip's video replaces the player's own";
    EXPECT_EQ(log.Count("video: play intro"), 1u);
    EXPECT_EQ(log.Count("video: seek"), 0u);
    EXPECT_EQ(player->timeReference, VideoTimeReference::InternalTime);
    // The player counts its own time here, so it may differ from the director by a frame or two;
    // the tolerance is about 0.033 s.
    EXPECT_NEAR(player->time(), director->time, 2 * kFrame) << "advancing on its own clock";

    // At half speed the timeline no longer keeps step: every frame seeks to its position and holds.
    TimeLineUtils::SetTimeLineSpeed(director, 0.5);
    // Drops the lines of the full-speed part, so the counts below cover just the three slow
    // frames: a seek in each, but one pause, since the player is already paused after the first.
    log.Clear();
    rt.StepFrames(3, kFrame);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(log.Count("video: pause intro"), 1u);
    EXPECT_EQ(log.Count("video: seek intro"), 3u);
    // Exact this time: the position comes from the seek, not from the player's own clock, and the
    // clip has offset 0.
    EXPECT_DOUBLE_EQ(player->time(), director->time);
}

TEST_F(TimelineTracksTest, ScrubbingSeeksToTheOffsetTimeAndPausesOnEveryEvaluation) {
    struct Case {
        float offset;
        double at;
        const char* seekLine;
    } cases[] = {
        {0.f, 1.25, "video: seek intro 1.25"},
        {0.5f, 1.25, "video: seek intro 1.75"},
        {-0.25f, 1.0, "video: seek intro 0.75"},
        {-2.f, 1.25, "video: seek intro 0"},  // before the video starts: held at its start
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.seekLine);
        Make(R"({"tracks": [)" + VideoTrack(c.offset) + "]}");
        rt.StepFrames(1, kFrame);  // a real frame time to compare with
        // Gives the first Scrub a running player to pause. The second finds it paused already,
        // hence two seeks but one pause line.
        player->Play();
        log.Clear();
        Scrub(c.at);
        Scrub(c.at);  // held still: the same seek again
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(log.Count(c.seekLine), 2u);
        EXPECT_EQ(log.Count("video: pause intro"), 1u);
        // Time plus offset, never below zero: 1.0 - 0.25 gives 0.75, while 1.25 - 2 would be -0.75
        // and becomes 0.
        EXPECT_DOUBLE_EQ(player->time(), std::max(c.at + double(c.offset), 0.0));
    }
}

TEST_F(TimelineTracksTest, EachClipOfAVideoTrackPlaysItsOwnVideoAndPausesWhenItEnds) {
    Make(R"({"tracks": [{"type": "HostFramework.PlayableVideoTrack", "name": "Video", "clips": [
      {"name": "intro", "start": 0, "duration": 1, "asset": {"type": "HostFramework.PlayableVideoAsset", "Clip": "introVideo"}},
      {"name": "outro", "start": 1, "duration": 1, "asset": {"type": "HostFramework.PlayableVideoAsset", "Clip": "outroVideo"}},
      {"name": "lost", "start": 3, "duration": 1, "asset": {"type": "HostFramework.PlayableVideoAsset", "Clip": "nowhere"}}]}]})");
    auto& clips = timeline->GetOutputTracks()[0]->GetClips();
    auto& outroAsset = static_cast<PlayableVideoAsset&>(*clips[1]->asset);
    EXPECT_EQ(outroAsset.duration(), PlayableAsset::kDefaultDuration) << "no playable made yet";
    director->Play();
    // Play has made the playables, and with that the "outroVideo" reference is resolved. The third
    // clip's name resolves to nothing, so its duration stays at the default.
    EXPECT_DOUBLE_EQ(outroAsset.duration(), 2.5) << "the resolved video's length";
    EXPECT_EQ(static_cast<PlayableVideoAsset&>(*clips[2]->asset).duration(), PlayableAsset::kDefaultDuration);

    rt.StepFrames(30, kFrame);
    EXPECT_EQ(player->clip.get(), intro.get());
    // 70 frames in all, about 1.17 s: past the cut at 1 s and inside the outro clip.
    rt.StepFrames(40, kFrame);
    EXPECT_EQ(player->clip.get(), outro.get());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(log.Contains("video: play outro"));
    rt.StepFrames(60, kFrame);  // past 2 s: the outro clip's pause step
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(log.Contains("video: pause outro"));
    // 200 frames in all, about 3.33 s, inside the "lost" clip that starts at 3 s.
    rt.StepFrames(70, kFrame);  // a clip whose video did not resolve plays what the player holds
    EXPECT_EQ(player->clip.get(), outro.get());
}

TEST_F(TimelineTracksTest, AVideoTrackBoundToAnotherKindIsAnErrorOfThatClipOnly) {
    Make(R"({"tracks": [)" + VideoTrack(0) + R"(, {"type": "HostFramework.SubtitlesControlTrack", "name": "Subs", "clips": [
      {"name": "line", "start": 0, "duration": 4, "asset": {"type": "HostFramework.SubtitlesControlClip", "template": {}}}]}]})");
    auto sprite = std::make_shared<Sprite>("line1", nullptr, 320, 48);
    // The JSON template is empty, so the sprite is set on the loaded clip asset, before the first
    // evaluation reads it.
    static_cast<SubtitlesControlClip&>(*timeline->GetOutputTracks()[1]->GetClips()[0]->asset).template_.subSp =
        AssetLink<Sprite>(sprite.get());
    // Replaces the binding from Make with an Image, a component of the wrong kind for a video
    // track.
    director->SetBindingByName("Video", image);
    rt.StepFrames(1, kFrame);
    Scrub(1.0);
    EXPECT_EQ(log.Count("is not a video player", LogLevel::Error), 1u);
    // Counted again over all levels: with one error above, this shows that the message is not
    // repeated as a warning or an info line.
    EXPECT_EQ(log.Count("is not a video player"), 1u);
    EXPECT_EQ(image->sprite.get(), sprite.get()) << "the subtitle track still ran";
    EXPECT_EQ(UI::RectOf(image->gameObject())->sizeDelta, glm::vec2(320, 48)) << "native size";
}

TEST_F(TimelineTracksTest, SubtitlesShowTheClipsSpriteKeepItAfterTheClipAndIgnoreAMissingBinding) {
    Make(R"({"tracks": [{"type": "HostFramework.SubtitlesControlTrack", "name": "Subs", "clips": [
      {"name": "one", "start": 0, "duration": 1, "asset": {"type": "HostFramework.SubtitlesControlClip",
       "template": {"SubtitlesIndex": 3, "_defaultText": "hi"}}}]}]})");
    auto& clip = static_cast<SubtitlesControlClip&>(*timeline->GetOutputTracks()[0]->GetClips()[0]->asset);
    EXPECT_EQ(clip.template_.SubtitlesIndex, 3);
    auto sprite = std::make_shared<Sprite>("one", nullptr, 100, 20);
    clip.template_.subSp = AssetLink<Sprite>(sprite.get());
    Scrub(0.5);
    EXPECT_EQ(image->sprite.get(), sprite.get());
    // Half a second after the clip's end at 1 s.
    Scrub(1.5);
    EXPECT_EQ(image->sprite.get(), sprite.get()) << "the pause step leaves the last sprite";

    // No binding at all, then a component of another kind. The casts give both entries one type,
    // which the braced list needs.
    for (Object* binding : {static_cast<Object*>(nullptr), static_cast<Object*>(player)}) {
        // Clears the sprite left by the earlier scrub, so that the null check below shows the
        // track wrote nothing.
        image->sprite = AssetLink<Sprite>();
        director->SetBindingByName("Subs", binding);
        log.Clear();
        Scrub(0.5);
        EXPECT_EQ(image->sprite.get(), nullptr);
        // Unlike the video track, which logs an error for a wrong binding, the subtitle track
        // stays silent.
        EXPECT_TRUE(log.Entries().empty());
    }
}

// The scripts' side: results, out-parameters as extra results, the maps as tables, and errors.
TEST_F(TimelineTracksTest, ScriptsLookIntoTheTimelineAndGetErrorsForWhatItLacks) {
    // Names repeat on purpose: two "Wave" clips and a "wave" differing in case, two tracks called
    // "Same" and two "Boom" markers, to pin down which one a lookup by name returns.
    Make(R"({"tracks": [
      {"type": "Engine.Timeline.AnimationTrack", "name": "Hero", "clips": [
        {"name": "Wave", "start": 0, "duration": 1, "asset": {"type": "Engine.Timeline.AnimationPlayableAsset", "clip": "first"}},
        {"name": "wave", "start": 1, "duration": 1, "asset": {"type": "Engine.Timeline.AnimationPlayableAsset", "clip": "lower"}},
        {"name": "Wave", "start": 2, "duration": 1, "asset": {"type": "Engine.Timeline.AnimationPlayableAsset", "clip": "second"}},
        {"name": "Slide", "start": 3, "duration": 1, "asset": {"type": "Engine.Timeline.TransformTweenClip"}}]},
      {"type": "Engine.Timeline.TransformTweenTrack", "name": "Move", "clips": [
        {"name": "Slide", "start": 0, "duration": 2, "asset": {"type": "Engine.Timeline.TransformTweenClip",
         "from": {"position": [0, 0, 0]}, "to": {"position": [10, 0, 0]}}}]},
      {"type": "Engine.Timeline.AnimationTrack", "name": "Same"},
      {"type": "Engine.Timeline.TransformTweenTrack", "name": "Same"}],
     "markers": [{"type": "Engine.Timeline.SignalEmitter", "name": "Boom", "time": 1},
                 {"type": "Engine.Timeline.SignalEmitter", "name": "Boom", "time": 2},
                 {"type": "Engine.Timeline.SignalEmitter", "name": "Flash", "time": 3}]})");
    TestSupport::ScriptHost host(rt);
    host.state->SetGlobal("d", director);
    auto* bare = SceneObject::Create("Bare")->AddComponent<Director>();
    host.state->SetGlobal("bare", bare);
    // The directors from here on each lack something: a text asset instead of a timeline, a marker
    // that is not a signal emitter, and a timeline without markers.
    auto text = Load("Res/notes.txt", AssetKind::Text, "notes");
    auto* notTimeline = SceneObject::Create("Notes")->AddComponent<Director>();
    notTimeline->playableAsset = AssetLink<Asset>(text.get());
    host.state->SetGlobal("notes", notTimeline);
    auto plain = Load("Res/Plain.playable", AssetKind::Timeline, R"({"tracks": [], "markers": [{"type": "Engine.Timeline.Marker", "name": "m"}]})");
    auto* withPlainMarker = SceneObject::Create("Plain")->AddComponent<Director>();
    withPlainMarker->playableAsset = AssetLink<Asset>(plain.get());
    host.state->SetGlobal("plain", withPlainMarker);
    auto empty = Load("Res/Empty.playable", AssetKind::Timeline, R"({"tracks": []})");
    auto* noMarkers = SceneObject::Create("Empty")->AddComponent<Director>();
    noMarkers->playableAsset = AssetLink<Asset>(empty.get());
    host.state->SetGlobal("noMarkers", noMarkers);

    // Each note or err call adds one entry, joined in call order, so a new call needs its text at
    // the same place in the expected string. err keeps what follows "TimeLineUtils: " in the
    // message, or writes "no error" if the call succeeds.
    const char* script = R"(
        local U = HostFramework.TimeLineUtils
        local out = {}
        local function note(s) out[#out + 1] = s end
        local function err(f, ...)
            local ok, e = pcall(f, ...)
            note(ok and "no error" or tostring(e):match("TimeLineUtils: (.*)$") or tostring(e))
        end
        note(U.GetTrackAsset(d, "Hero").name .. " " .. tostring(U.GetTrackAsset(d, "hero")))
        local a, clip = U.GetPlayableAsset(d, "Hero", "Wave")
        note(a.clip .. "@" .. clip.start)
        a, clip = U.GetPlayableAsset(d, "Hero", "wave")
        note(a.clip .. "@" .. clip.start)
        a, clip = U.GetPlayableAsset(d, "Hero", "Slide")
        note(tostring(a) .. " " .. clip.displayName)
        note(tostring(select("#", U.GetPlayableAsset(d, "Hero", "None"))) .. " " .. tostring(select(2, U.GetPlayableAsset(d, "Hero", "None"))))
        note(U.GetTransformClip(d, "Move", "Slide").toPosition.x .. " " .. tostring(U.GetTransformClip(d, "Hero", "Wave")))
        local binds = U.GetPlayableBindDict(d)
        note(tostring(binds.Same.sourceObject == U.GetTrackAsset(d, "Same")) .. " " .. binds.Move.streamName)
        local emitters = U.GetSignalEmitters(d)
        note(emitters.Boom.time .. " " .. emitters.Flash.time)
        note(U.GetDirectorState(d))
        err(U.SetTimeLineSpeed, d, 0.5)
        d:Play()
        note(U.GetDirectorState(d))
        U.SetTimeLineSpeed(d, 0.5)
        err(U.GetPlayableAsset, d, "Missing", "Wave")
        err(U.GetTransformClip, d, "Missing", "Slide")
        err(U.GetTrackAsset, bare, "Hero")
        err(U.GetPlayableBindDict, notes)
        err(U.GetSignalEmitters, plain)
        err(U.GetSignalEmitters, noMarkers)
        return table.concat(out, " | "))";
    // Of equal clip names the first wins ("first@0"), of equal marker names the last (Boom at 2).
    // A missing clip gives two results, the second nil, whereas a missing track is an error. The
    // director state goes from 0 to 1 with Play.
    EXPECT_EQ(host.Eval(script).AsText(),
              "Hero nil | first@0 | lower@1 | nil Slide | 2 nil | 10 nil | true Move | 2 3 | 0 | "
              "director Cutscene has no playing graph | 1 | no track Missing | no track Missing | "
              "director Bare has no playable asset | notes is not a timeline | marker m is not a signal emitter | "
              "the timeline has no marker track");
    // The speed set by the script after d:Play() reached the graph's root playable; the same call
    // before Play was refused because there was no graph.
    EXPECT_EQ(director->playableGraph()->GetRootPlayable(0).GetSpeed(), 0.5);
}
