#pragma once
// The ring outline: a kind of shadow that puts copies of the mesh on concentric rings around it.
// Ring i of n (1-based) has the radii distance * i / n and carries firstSamples + (i - 1) * increment
// copies evenly spaced in angle, starting at angle 0 on even rings and half a step later on odd ones.
// The copies come first, the original mesh is drawn on top.
#include "engine/ui/Shadow.h"

namespace Engine::UI {

class RingOutline : public Shadow {
    ENGINE_TYPE_NAME("Engine.UI.RingOutline")
public:
    int ringCount() const { return ringCount_; }
    int firstSamples() const { return firstSamples_; }
    int sampleIncrement() const { return sampleIncrement_; }
    // Values below the minimum (1, 2, 1) are raised to it.
    void setRingCount(int n);
    void setFirstSamples(int n);
    void setSampleIncrement(int n);
    // Copies of every quad: the sum of the samples over all rings.
    int copyCount() const;

    void ModifyMesh(VertexBuilder& vh) override;
    void Describe(nlohmann::ordered_json& out) const override;

private:
    int ringCount_ = 1;
    int firstSamples_ = 4;
    int sampleIncrement_ = 1;
};

}  // namespace Engine::UI
