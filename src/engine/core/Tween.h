#pragma once
// Value tweens: a float from one value to another over a duration, after a delay, through an ease,
// and sequences that run tweens inserted at given times. Tweens run on the scaled clock; the runtime
// advances every playing tween once a frame, after the Update routines and before LateUpdate. A tween
// moves from the frame after the one that made it.
//
// Ending: a tween that reaches its end calls its update and complete callbacks and stops; Kill() of a
// tween still running calls its kill callback (not its complete one) and stops; killing a tween that
// has ended does nothing. A tween inserted into a sequence is driven by that sequence only.
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class SceneObject;

// The default ease is OutQuad: fast start, gentle arrival.
enum class Ease { Linear, OutQuad };
float Evaluate(Ease ease, float t);

class Tween {
public:
    using Callback = std::function<void()>;

    // A playing tween of a float; `setter` receives every value from the first step on.
    static std::shared_ptr<Tween> Float(float from, float to, float duration, std::function<void(float)> setter);
    // A playing tween of the object's local x from (current x + by) to the current x; the object jumps
    // to the start at once. A user-interface object moves its anchored x (the x its rectangle follows),
    // so this one is defined with the UI toolkit.
    static std::shared_ptr<Tween> LocalXFrom(SceneObject* obj, float by, float duration);
    // A playing, empty sequence.
    static std::shared_ptr<Tween> Sequence();

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    Tween& OnUpdate(Callback cb);
    Tween& OnComplete(Callback cb);
    Tween& OnKill(Callback cb);
    // Sequences: runs `child` from `at` seconds into this sequence's timeline.
    Tween& Insert(float at, const std::shared_ptr<Tween>& child);

    // Stops a running tween: with `complete` it first jumps to its end (update and complete callbacks
    // run), else its kill callback runs.
    void Kill(bool complete = false);

    bool running() const { return !completed_ && !killed_; }
    bool completed() const { return completed_; }
    bool killed() const { return killed_; }
    float delay() const { return delay_; }
    float duration() const { return duration_; }
    // The length of its timeline: delay plus duration (for a sequence, its last child's end).
    float length() const;

    // Runtime internal: moves this top-level tween by dt.
    void Step(double dt);
    bool nested() const { return nested_; }
    int64_t createdFrame() const { return createdFrame_; }

private:
    enum class Kind { Value, Sequence };
    Tween() = default;
    static std::shared_ptr<Tween> Make(Kind kind);
    // Places the tween at `t` seconds on its own timeline (delay included); true once it has ended.
    bool Goto(double t);
    void Finish();
    void KillRunningChildren();

    Kind kind_ = Kind::Value;
    float from_ = 0, to_ = 0, duration_ = 0, delay_ = 0;
    Ease ease_ = Ease::OutQuad;
    std::function<void(float)> setter_;
    Callback onUpdate_, onComplete_, onKill_;
    struct Child {
        float at;
        std::shared_ptr<Tween> tween;
    };
    std::vector<Child> children_;
    double position_ = 0;
    int64_t createdFrame_ = 0;
    bool nested_ = false;
    bool completed_ = false;
    bool killed_ = false;
};

}  // namespace Engine
