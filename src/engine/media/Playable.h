#pragma once
// One node of a graph: its behaviour, its local time (and the time of the evaluation before) and
// its speed. The root playable's speed scales how fast the director advances.
#include <memory>

#include "engine/media/PlayableBehaviour.h"

namespace Engine {

class Playable {
public:
    explicit Playable(std::shared_ptr<PlayableBehaviour> behaviour = nullptr) : behaviour_(std::move(behaviour)) {}
    PlayableBehaviour* behaviour() const { return behaviour_.get(); }
    double GetTime() const { return time_; }
    double GetPreviousTime() const { return previousTime_; }
    // A new evaluation time; the old one becomes the previous time.
    void SetTime(double t) {
        previousTime_ = time_;
        time_ = t;
    }
    // Starts the local clock at `t` with no step behind it.
    void ResetTime(double t) { previousTime_ = time_ = t; }
    double GetSpeed() const { return speed_; }
    void SetSpeed(double s) { speed_ = s; }
    double GetDuration() const { return duration_; }
    void SetDuration(double d) { duration_ = d; }

private:
    std::shared_ptr<PlayableBehaviour> behaviour_;
    double time_ = 0, previousTime_ = 0, speed_ = 1, duration_ = 0;
};

}  // namespace Engine
