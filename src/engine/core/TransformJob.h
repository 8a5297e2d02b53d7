#pragma once
// Jobs over transforms: an access array names the transforms, and a job's Execute(index, access)
// runs once per transform with a copy of its world placement. The stand-in runs the job inline on
// the calling thread when it is scheduled, so scheduling and completing is one step and the job can
// read the scene without racing the main thread.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class SceneObject;

// What a job reads of a transform: its world position (the origin once the transform is gone).
struct TransformAccess {
    glm::vec3 position{0.f};
};

class TransformAccessArray {
public:
    explicit TransformAccessArray(int capacity) { transforms_.reserve(size_t(capacity > 0 ? capacity : 0)); }
    void SetTransforms(SceneObject* only) {
        transforms_.clear();
        transforms_.emplace_back(only);
    }
    int length() const { return int(transforms_.size()); }
    SceneObject* operator[](int i) const { return transforms_[size_t(i)].get(); }

private:
    std::vector<Ref<SceneObject>> transforms_;
};

// A copy of one transform's placement for a job.
TransformAccess AccessOf(SceneObject* transform);

// Schedules the job over the array and waits for it.
template <class Job>
void RunTransformJob(Job& job, const TransformAccessArray& transforms) {
    for (int i = 0; i < transforms.length(); ++i) {
        const TransformAccess access = AccessOf(transforms[i]);
        job.Execute(i, access);
    }
}

}  // namespace Engine
