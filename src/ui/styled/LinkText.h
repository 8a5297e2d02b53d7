#pragma once
// Rich text whose spans matching registered patterns become coloured, clickable links. A mesh
// effect on the text's object: it colours the quads of the matched characters, and a pointer
// click on one of them calls the pattern's callback with the span's text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/EventHandler.h"
#include "engine/ui/MeshEffect.h"
#include "engine/util/Color.h"

namespace HostFramework {

class LinkText : public Engine::UI::MeshEffect, public Engine::UI::EventHandler {
    ENGINE_TYPE_NAME("HostFramework.LinkText")
public:
    using Callback = std::function<void(const std::string&)>;
    struct Span {
        size_t begin = 0, end = 0;  // characters (code points) [begin, end)
        std::string text;
        Engine::Color color;
        size_t pattern = 0;
    };

    LinkText();
    ~LinkText() override;

    // Throws ArgumentError for a pattern that does not compile.
    void AddRegex(const std::string& pattern, Engine::Color color, Callback callback);
    void RemoveAllRegex();
    // Matches again at the next rebuild of the text.
    void SetVerticesDirty();

    // The spans over the current text, left to right; overlapping matches keep the earlier one.
    const std::vector<Span>& spans();
    // A click on a character: the span's callback runs; whether one was there.
    bool ClickCharacter(size_t index);

    void ModifyMesh(Engine::UI::VertexBuilder& vh) override;
    bool HandlesEvent(Engine::UI::EventKind kind) const override { return kind == Engine::UI::EventKind::PointerClick; }
    void OnEvent(Engine::UI::EventKind kind, Engine::UI::BaseEventData& data) override;

private:
    struct Pattern;
    std::vector<std::unique_ptr<Pattern>> patterns_;
    std::vector<Span> spans_;
    std::string matchedText_;
    bool matched_ = false;
};

}  // namespace HostFramework
