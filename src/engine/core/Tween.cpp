#include "engine/core/Tween.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace Engine {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return t * (2.f - t);
    }
    return t;
}

std::shared_ptr<Tween> Tween::Make(Kind kind) {
    std::shared_ptr<Tween> t(new Tween());
    t->kind_ = kind;
    auto& rt = Runtime::Current();
    t->createdFrame_ = rt.clock().frameCount;
    rt.tweens().Add(t);
    return t;
}

std::shared_ptr<Tween> Tween::Float(float from, float to, float duration, std::function<void(float)> setter) {
    auto t = Make(Kind::Value);
    t->from_ = from;
    t->to_ = to;
    t->duration_ = std::max(0.f, duration);
    t->setter_ = std::move(setter);
    return t;
}

std::shared_ptr<Tween> Tween::Sequence() { return Make(Kind::Sequence); }

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(0.f, seconds);
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}
Tween& Tween::OnUpdate(Callback cb) {
    onUpdate_ = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(Callback cb) {
    onComplete_ = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(Callback cb) {
    onKill_ = std::move(cb);
    return *this;
}

Tween& Tween::Insert(float at, const std::shared_ptr<Tween>& child) {
    if (!child || child.get() == this) throw ArgumentError("Insert: no tween");
    if (kind_ != Kind::Sequence) throw ArgumentError("Insert: not a sequence");
    child->nested_ = true;  // the runtime drops it from its own list
    children_.push_back({std::max(0.f, at), child});
    return *this;
}

float Tween::length() const {
    float end = duration_;
    for (auto& c : children_) end = std::max(end, c.at + c.tween->length());
    return delay_ + end;
}

void Tween::Finish() {
    completed_ = true;
    if (onComplete_) onComplete_();
}

bool Tween::Goto(double t) {
    if (!running()) return true;
    const double local = t - delay_;
    if (local < 0) return false;
    if (kind_ == Kind::Value) {
        const float frac = duration_ > 0 ? float(std::min(1.0, local / duration_)) : 1.f;
        if (setter_) setter_(from_ + (to_ - from_) * Evaluate(ease_, frac));
        if (onUpdate_) onUpdate_();
        if (frac >= 1.f && running()) Finish();
        return !running();
    }
    bool allEnded = true;
    // Index loop: a callback may insert into this sequence.
    for (size_t i = 0; i < children_.size(); ++i) {
        std::shared_ptr<Tween> child = children_[i].tween;
        if (!child->Goto(local - children_[i].at)) allEnded = false;
        if (!running()) return true;
    }
    if (onUpdate_) onUpdate_();
    if (allEnded && running()) Finish();
    return !running();
}

void Tween::Step(double dt) {
    if (!running()) return;
    position_ += dt;
    Goto(position_);
}

void Tween::KillRunningChildren() {
    for (size_t i = 0; i < children_.size(); ++i) {
        std::shared_ptr<Tween> child = children_[i].tween;
        child->Kill(false);
    }
}

void Tween::Kill(bool complete) {
    if (!running()) return;
    if (complete) {
        position_ = length();
        Goto(position_);
        return;
    }
    killed_ = true;
    KillRunningChildren();
    if (onKill_) onKill_();
}

}  // namespace Engine
