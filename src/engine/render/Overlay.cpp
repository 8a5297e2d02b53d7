#include "engine/render/Overlay.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Runtime.h"

namespace Engine {

namespace {

struct OverlayState {
    std::vector<std::pair<int, std::function<void()>>> drawers;
    int nextId = 1;
    std::vector<OverlayCommand> commands;
    std::string pendingClick;
    bool clickUsed = false;
};

// Never destroyed: components remove their drawers while the process winds down.
OverlayState& State() {
    static auto* s = new OverlayState();
    return *s;
}

void Record(OverlayCommand::Kind kind, std::string_view text = {}, OverlayRect rect = {}, OverlayColor color = {},
            OverlayStyle style = {}) {
    State().commands.push_back(OverlayCommand{kind, std::string(text), rect, color, style});
}

}  // namespace

int Overlay::AddDrawer(std::function<void()> draw) {
    // Hook the passes into each new runtime the first time something draws under it.
    static uint64_t generation = 0;
    if (Runtime::Exists() && Runtime::Current().generation() != generation) {
        generation = Runtime::Current().generation();
        Runtime::Current().AddFramePump([] { Render(); });
    }
    auto& s = State();
    s.drawers.emplace_back(s.nextId, std::move(draw));
    return s.nextId++;
}

void Overlay::RemoveDrawer(int id) { std::erase_if(State().drawers, [id](auto& d) { return d.first == id; }); }

void Overlay::Render() {
    auto& s = State();
    s.commands.clear();
    s.clickUsed = false;
    // Copy: a drawer may remove itself (a button that hides its view).
    auto drawers = s.drawers;
    for (auto& [id, draw] : drawers) draw();
    s.pendingClick.clear();
}

const std::vector<OverlayCommand>& Overlay::Commands() { return State().commands; }

void Overlay::ClickNext(std::string buttonText) { State().pendingClick = std::move(buttonText); }

void Overlay::DrawBox(const OverlayRect& rect, const OverlayColor& color) {
    Record(OverlayCommand::Kind::Box, {}, rect, color);
}
void Overlay::BeginArea(const OverlayRect& rect) { Record(OverlayCommand::Kind::BeginArea, {}, rect); }
void Overlay::EndArea() { Record(OverlayCommand::Kind::EndArea); }
void Overlay::Label(std::string_view text, const OverlayStyle& style) {
    Record(OverlayCommand::Kind::Label, text, {}, {}, style);
}
void Overlay::Label(const OverlayRect& rect, std::string_view text, const OverlayStyle& style) {
    Record(OverlayCommand::Kind::Label, text, rect, {}, style);
}
bool Overlay::Button(std::string_view text, float width, float height) {
    Record(OverlayCommand::Kind::Button, text, OverlayRect{0, 0, width, height});
    auto& s = State();
    if (s.clickUsed || s.pendingClick.empty() || s.pendingClick != text) return false;
    s.clickUsed = true;
    return true;
}
void Overlay::BeginHorizontal() { Record(OverlayCommand::Kind::BeginHorizontal); }
void Overlay::EndHorizontal() { Record(OverlayCommand::Kind::EndHorizontal); }
OverlayVec2 Overlay::BeginScrollView(OverlayVec2 position) {
    Record(OverlayCommand::Kind::BeginScrollView);
    return position;
}
void Overlay::EndScrollView() { Record(OverlayCommand::Kind::EndScrollView); }

}  // namespace Engine
