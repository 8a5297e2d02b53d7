// Timelines read from their JSON and played by a director on the manual clock: which clips get their
// per-frame and pause steps, with which local times and bound objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetMakers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/media/AnimationPlayableAsset.h"
#include "engine/media/Animator.h"
#include "engine/media/Director.h"
#include "engine/media/SignalEmitter.h"
#include "engine/media/TimelineKinds.h"
#include "engine/media/TransformTweenClip.h"

using namespace Engine;

namespace {

// A clip kind that writes each step it gets into a shared journal (while a test has one: the
// runtime's teardown stops the directors after it is gone).
std::vector<std::string>* journal = nullptr;
// The null check also covers steps sent outside a fixture's lifetime: entries are dropped then,
// not kept for the next test.
void Note(std::string s) {
    if (journal) journal->push_back(std::move(s));
}

// Carries the clip's own name into the journal, so one flat list of strings shows both which clip
// was stepped and in what order the director went through the clips.
class RecordingBehaviour : public PlayableBehaviour {
public:
    explicit RecordingBehaviour(std::string name) : name_(std::move(name)) {}
    // The throw comes before anything is written, so a clip bound to "Broken" leaves no entry at
    // all. A null bound object means the track has no binding, which is noted as "-".
    void ProcessFrame(Playable& p, Object* bound) override {
        if (bound && bound->name() == "Broken") throw InvalidCast("recording clip bound to Broken");
        char buf[96];
        // Reads as local time, "<-", previous local time, bound name. Three decimals hide the
        // rounding of summed frame times. A previous time before the clip's start is negative and
        // gives a double dash: b1 starts at 0.05, so going from 0 to 0.06 prints "b1 0.010<--0.050
        // -".
        std::snprintf(buf, sizeof buf, "%s %.3f<-%.3f %s", name_.c_str(), p.GetTime(), p.GetPreviousTime(),
                      bound ? bound->name().c_str() : "-");
        Note(buf);
    }
    void OnBehaviourPlay(Playable&) override { Note(name_ + " play"); }
    void OnBehaviourPause(Playable&) override { Note(name_ + " pause"); }

private:
    std::string name_;
};

class RecordingClip : public PlayableAsset {
    ENGINE_TYPE_NAME("Test.RecordingClip")
public:
    // The owner argument goes unused; the name handed on here is the one the timeline's JSON gives
    // the clip, as the expected journals show.
    Playable& CreatePlayable(PlayableGraph& graph, SceneObject*) override {
        return graph.Create(std::make_shared<RecordingBehaviour>(name()));
    }
};

class RecordingTrack : public TrackAsset {
    ENGINE_TYPE_NAME("Test.RecordingTrack")
};

// The initializer runs during static initialization, before any test body, so the kinds are known
// by the time a test's JSON names them. The bool only gives the lambda something to initialize.
const bool registered = [] {
    TimelineKinds::RegisterClip<RecordingClip>();
    TimelineKinds::RegisterTrack<RecordingTrack>();
    return true;
}();

// Loads through the same MakeAssets call as the malformed cases. A failed load is reported with
// its reason and returned as null, rather than indexing an empty list; the caller's test goes on
// running after the failed expectation.
std::shared_ptr<TimelineAsset> Timeline(const char* json) {
    std::string error;
    auto assets = MakeAssets("Res/T.playable", AssetKind::Timeline, json, error);
    EXPECT_EQ(assets.size(), 1u) << error;
    return assets.empty() ? nullptr : std::static_pointer_cast<TimelineAsset>(assets[0]);
}

// Two tracks: "A" with clips a1 [0, 0.1) and a2 [0.2, 0.3); "B" with b1 [0.05, 0.25).
constexpr const char* kTwoTracks = R"({"tracks": [
  {"type": "Test.RecordingTrack", "name": "A", "clips": [
    {"name": "a1", "start": 0, "duration": 0.1, "asset": {"type": "Test.RecordingClip"}},
    {"name": "a2", "start": 0.2, "duration": 0.1, "asset": {"type": "Test.RecordingClip"}}]},
  {"type": "Test.RecordingTrack", "name": "B", "clips": [
    {"name": "b1", "start": 0.05, "duration": 0.2, "asset": {"type": "Test.RecordingClip"}}]}]})";

// Owns everything a director test needs. The journal points at this fixture's steps only between
// its constructor and destructor, so one test's entries cannot reach another's.
class DirectorTest : public ::testing::Test {
protected:
    DirectorTest() { journal = &steps; }
    // Runs before any member is destroyed. Members go in reverse order, so steps dies before rt,
    // and clips still paused by the runtime's teardown would otherwise write into a dead vector.
    ~DirectorTest() override { journal = nullptr; }
    // The fixture keeps the owning pointer because the link is built from a raw one. A second call
    // in the same test would replace that owner. With playOnAwake off, steps come only from what
    // the test itself asks for.
    Director* MakeDirector(std::shared_ptr<TimelineAsset> t) {
        timeline = std::move(t);
        auto* o = SceneObject::Create("Cutscene");
        auto* d = o->AddComponent<Director>();
        d->playOnAwake = false;
        d->playableAsset = AssetLink<Asset>(timeline.get());
        return d;
    }
    // Joins the entries with " | " and empties the journal, so each check sees only the steps
    // since the previous one.
    std::string Steps() {
        std::string s;
        for (auto& e : steps) s += (s.empty() ? "" : " | ") + e;
        steps.clear();
        return s;
    }

    Runtime rt;
    std::vector<std::string> steps;
    std::shared_ptr<TimelineAsset> timeline;
};

}  // namespace

TEST_F(DirectorTest, MalformedTimelinesFailToLoadWithTheirReason) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"([])", "not a JSON object"},
        {R"({"tracks": [{"type": "Nope.Track", "name": "x"}]})", "unknown track kind 'Nope.Track'"},
        {R"({"tracks": [{"type": "Test.RecordingTrack", "clips": [{"name": "c", "asset": {"type": "Nope"}}]}]})",
         "unknown clip asset kind 'Nope'"},
        {R"({"tracks": [{"type": "Test.RecordingTrack", "clips": [{"name": "c", "start": -1, "asset": {"type": "Test.RecordingClip"}}]}]})",
         "negative time"},
        {R"({"tracks": {}})", "not an array"},
        {R"({"markers": [{"name": "m"}]})", "without a type"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // An empty result is the sign of failure; the error text then has to contain the reason,
        // compared as a fragment so that the wording around it may change.
        EXPECT_TRUE(MakeAssets("Res/T.playable", AssetKind::Timeline, c.json, error).empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(DirectorTest, PlayingStepsEachClipInItsRangeWithItsTrackBindingAndPausesItWhenItEnds) {
    Director* d = MakeDirector(Timeline(kTwoTracks));
    auto* target = SceneObject::Create("Target");
    d->SetBindingByName("A", target);
    // The graph is built by Play, not by setting the asset or a binding.
    EXPECT_EQ(d->playableGraph(), nullptr);
    d->Play();
    ASSERT_NE(d->playableGraph(), nullptr);
    EXPECT_EQ(d->state(), PlayState::Playing);
    rt.StepFrames(1, 0.06);
    // Both clips are entered in this frame, and each gets its play step right before its first
    // frame step. Only track A has a binding, so b1 shows "-".
    EXPECT_EQ(Steps(), "a1 play | a1 0.060<-0.000 Target | b1 play | b1 0.010<--0.050 -");
    rt.StepFrames(1, 0.06);  // 0.12: a1 over
    EXPECT_EQ(Steps(), "a1 pause | b1 0.070<-0.010 -");

    // The root playable's speed scales the director's clock.
    d->playableGraph()->GetRootPlayable(0).SetSpeed(0.5);
    // 0.2 s at half speed adds 0.1 to 0.12. a2 starts at 0.2, so it sees 0.020 now and 0.12 - 0.2
    // = -0.080 before.
    rt.StepFrames(1, 0.2);  // 0.22
    EXPECT_EQ(Steps(), "a2 play | a2 0.020<--0.080 Target | b1 0.170<-0.070 -");
    EXPECT_NEAR(d->time, 0.22, 1e-9);

    // Pausing pauses the clips being played; scrubbing while paused steps them without a play step.
    d->Pause();
    EXPECT_EQ(Steps(), "a2 pause | b1 pause");
    rt.StepFrames(2, 0.1);
    EXPECT_EQ(Steps(), "") << "a paused director does not advance";
    d->time = 0.06;
    d->Evaluate();
    // The previous times come from the last evaluation at 0.22: 0.220 for a1 and 0.22 - 0.05 =
    // 0.170 for b1. a2 gets another pause step here because the jump leaves its range, although
    // Pause already sent it one.
    EXPECT_EQ(Steps(), "a1 0.060<-0.220 Target | a2 pause | b1 0.010<-0.170 -");

    // Past the end the director stops (wrap mode None): pause steps, no graph, time back to 0.
    d->Play();
    // 0.28 + 0.1 * 0.5 = 0.33 lies past the last clip's end at 0.3. The clips that were active at
    // 0.06 get their play and pause steps, but there is no frame step, and a2 is not entered
    // although 0.28 is inside it.
    d->time = 0.28;
    rt.StepFrames(1, 0.1);  // at half speed: 0.33
    EXPECT_EQ(d->state(), PlayState::Paused);
    EXPECT_EQ(d->playableGraph(), nullptr);
    EXPECT_EQ(d->time, 0.0);
    EXPECT_EQ(Steps(), "a1 play | b1 play | a1 pause | b1 pause");
}

TEST_F(DirectorTest, ATimelineSetAfterPlayingIsTheOnePlayedAndEvaluatedNext) {
    Director* d = MakeDirector(Timeline(kTwoTracks));
    d->Play();
    rt.StepFrames(1, 0.06);
    EXPECT_EQ(Steps(), "a1 play | a1 0.060<-0.000 - | b1 play | b1 0.010<--0.050 -");

    // Without a Stop in between: the old clips being played get their pause step, the new ones play.
    auto other = Timeline(R"({"tracks": [{"type": "Test.RecordingTrack", "name": "C", "clips": [
      {"name": "c1", "start": 0, "duration": 0.5, "asset": {"type": "Test.RecordingClip"}}]}]})");
    d->playableAsset = AssetLink<Asset>(other.get());
    // The duration follows the new asset at once, before any evaluation has rebuilt the graph.
    EXPECT_EQ(d->duration(), 0.5);
    d->Evaluate();
    // The director's time is kept across the change, so c1 starts at 0.06 with the same value as
    // its previous time.
    EXPECT_EQ(Steps(), "a1 pause | b1 pause | c1 play | c1 0.060<-0.060 -");
    rt.StepFrames(1, 0.06);
    EXPECT_EQ(Steps(), "c1 0.120<-0.060 -");

    // Paused, then another timeline and Play: the same.
    d->Pause();
    EXPECT_EQ(Steps(), "c1 pause");
    d->playableAsset = AssetLink<Asset>(timeline.get());
    d->Play();
    rt.StepFrames(1, 0.06);
    // The time goes from 0.12 to 0.18, where a1 is over and a2 has not begun. Only b1 is in range:
    // 0.18 - 0.05 = 0.130, from 0.070.
    EXPECT_EQ(Steps(), "b1 play | b1 0.130<-0.070 -") << "no second pause step for c1";
}

TEST_F(DirectorTest, AFailingClipIsLoggedAsAnErrorAndTheOthersStillRun) {
    // Declared first, so it is listening before the director can log anything.
    LogCapture log;
    Director* d = MakeDirector(Timeline(kTwoTracks));
    auto* broken = SceneObject::Create("Broken");
    auto* fine = SceneObject::Create("Fine");
    d->SetBindingByName("A", broken);
    d->SetBindingByName("B", fine);
    d->time = 0.07;
    d->Evaluate();
    // 0.07 is inside both a1 and b1. a1 throws and b1 still gets its step. There is no play entry
    // because Evaluate alone does not start playing, and the first evaluation takes the current
    // time as the previous one.
    EXPECT_EQ(Steps(), "b1 0.020<-0.020 Fine");
    ASSERT_EQ(log.Count("recording clip bound to Broken"), 1u);
    // Equal counts mean that no line naming the object was logged at a lower level.
    EXPECT_EQ(log.Count("Broken", LogLevel::Error), log.Count("Broken"));

    // A binding set on the track itself wins over the one given by name.
    d->SetGenericBinding(timeline->GetOutputTracks()[0].get(), fine);
    d->Evaluate();
    EXPECT_EQ(Steps(), "a1 0.070<-0.070 Fine | b1 0.020<-0.020 Fine");
}

TEST_F(DirectorTest, BuiltInClipsDriveAnAnimatorAndTweenATransform) {
    Director* d = MakeDirector(Timeline(R"({"tracks": [
      {"type": "Engine.Timeline.AnimationTrack", "name": "Anim", "clips": [
        {"name": "Wave", "start": 0, "duration": 1, "asset": {"type": "Engine.Timeline.AnimationPlayableAsset", "clip": "wave"}}]},
      {"type": "Engine.Timeline.TransformTweenTrack", "name": "Move", "clips": [
        {"name": "Slide", "start": 0, "duration": 2, "asset": {"type": "Engine.Timeline.TransformTweenClip",
          "from": {"position": [0, 0, 0], "scale": [1, 1, 1]}, "to": {"position": [10, -4, 0], "scale": [3, 3, 3]}}}]}]})"));
    auto* hero = SceneObject::Create("Hero");
    auto* animator = hero->AddComponent<Animator>();
    animator->runtimeAnimatorController = std::make_shared<AnimatorController>();
    // The clip has the name that the asset's "clip" field asks for.
    animator->runtimeAnimatorController->animationClips.push_back(std::make_shared<AnimationClip>("wave"));
    d->SetBindingByName("Anim", animator);
    d->SetBindingByName("Move", hero);
    d->time = 0.5;
    d->Evaluate();
    ASSERT_NE(animator->currentClip(), nullptr);
    EXPECT_EQ(animator->currentClip()->name(), "wave");
    // At 0.5 s of 2 s the tween is a quarter done: x = 10 * 0.25 = 2.5, y = -4 * 0.25 = -1, scale
    // = 1 + 2 * 0.25 = 1.5.
    EXPECT_FLOAT_EQ(hero->localPosition.x, 2.5f);
    EXPECT_FLOAT_EQ(hero->localPosition.y, -1.f);
    EXPECT_FLOAT_EQ(hero->localScale.z, 1.5f);
}

TEST_F(DirectorTest, ATweenRotationTurnsInTheSameOrderAsASceneRotation) {
    // Turning about more than one axis: the pose must match what "rotation": [30, 45, 60] gives a scene object.
    Director* d = MakeDirector(Timeline(R"({"tracks": [
      {"type": "Engine.Timeline.TransformTweenTrack", "name": "Turn", "clips": [
        {"name": "Spin", "start": 0, "duration": 2, "asset": {"type": "Engine.Timeline.TransformTweenClip",
          "from": {"rotation": [30, 45, 60]}, "to": {"rotation": [30, 45, 60]}}}]}]})"));
    auto* hero = SceneObject::Create("Hero");
    d->SetBindingByName("Turn", hero);
    // Both ends hold the same rotation, so the time chosen within the clip does not matter and
    // only the conversion from angles is tested.
    d->time = 1;
    d->Evaluate();
    const glm::quat want = EulerDegrees(glm::vec3(30, 45, 60));
    // A quaternion and its negation are the same rotation, so a dot product of either 1 or -1
    // counts as a match.
    EXPECT_NEAR(std::abs(glm::dot(hero->localRotation, want)), 1.f, 1e-5f);
}

TEST_F(DirectorTest, OutputsFollowTrackOrderAndMarkersKeepTheirKinds) {
    auto t = Timeline(R"({"tracks": [
      {"type": "Test.RecordingTrack", "name": "Same"}, {"type": "Test.RecordingTrack", "name": "Same"}],
      "markers": [{"type": "Engine.Timeline.SignalEmitter", "name": "Boom", "time": 1.5, "signal": "Shake"},
                  {"type": "Engine.Timeline.Marker", "name": "Plain", "time": 2}]})");
    ASSERT_EQ(t->outputs().size(), 2u);
    // Both tracks are called "Same", so the stream name cannot tell the outputs apart; the source
    // object has to be the track at the same index.
    EXPECT_EQ(t->outputs()[0]->sourceObject.get(), t->GetOutputTracks()[0].get());
    EXPECT_EQ(t->outputs()[1]->streamName(), "Same");
    ASSERT_NE(t->markerTrack(), nullptr);
    auto& markers = t->markerTrack()->GetMarkers();
    ASSERT_EQ(markers.size(), 2u);
    auto* boom = dynamic_cast<SignalEmitter*>(markers[0].get());
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->signal, "Shake");
    EXPECT_EQ(boom->time, 1.5);
    // The plain marker must not come back as an emitter, which would show the kinds being mixed
    // up.
    EXPECT_EQ(dynamic_cast<SignalEmitter*>(markers[1].get()), nullptr);
    // A timeline that lists no markers has a null marker track, so callers have to check before
    // reading it.
    EXPECT_EQ(Timeline(R"({"tracks": []})")->markerTrack(), nullptr);
}
