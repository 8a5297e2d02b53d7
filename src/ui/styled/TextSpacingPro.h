#pragma once
// Letter spacing for a text: moves the characters of each line apart by `Spacing`, around the
// line's start, middle or end as the text is aligned, and (with a layout element on the object)
// asks for the width the spaced text needs.
#include <utility>
#include <vector>

#include "engine/ui/MeshEffect.h"
#include "engine/ui/VertexBuilder.h"

namespace HostFramework {

enum class HorizontalAligmentType { Left = 0, Center = 1, Right = 2 };

// A line of the text in the six-per-quad vertex stream.
class Line {
public:
    Line(int startVertexIndex, int length)
        : StartVertexIndex(startVertexIndex), EndVertexIndex(startVertexIndex + length * 6 - 1), VertexCount(length * 6) {}
    const int StartVertexIndex;
    const int EndVertexIndex;
    const int VertexCount;
};

class TextSpacingPro : public Engine::UI::MeshEffect {
    ENGINE_TYPE_NAME("HostFramework.TextSpacingPro")
public:
    float Spacing = 1.f;

    void ModifyMesh(Engine::UI::VertexBuilder& vh) override;

    // The offset of character k of a line of m characters.
    static float Offset(HorizontalAligmentType align, float spacing, int k, int m);

private:
    std::vector<Engine::UI::UIVertex> stream_;  // reused between rebuilds
    std::vector<char32_t> chars_;
    std::vector<std::pair<size_t, size_t>> lines_;  // [begin, end) of each line's characters
};

}  // namespace HostFramework
