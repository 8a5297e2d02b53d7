#pragma once
// The immediate-mode overlay (debug read-outs): drawers registered by components run once a frame
// and issue labels, boxes and buttons into screen rectangles. Nothing is rendered; every frame's
// commands are recorded so tests can read what was drawn and press buttons.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct OverlayRect {
    float x = 0, y = 0, width = 0, height = 0;
};
struct OverlayColor {
    float r = 1, g = 1, b = 1, a = 1;
};
struct OverlayStyle {
    int fontSize = 12;
    OverlayColor textColor{};
};
struct OverlayVec2 {
    float x = 0, y = 0;
};

struct OverlayCommand {
    enum class Kind { Box, BeginArea, EndArea, Label, Button, BeginHorizontal, EndHorizontal, BeginScrollView, EndScrollView };
    Kind kind;
    std::string text;
    OverlayRect rect{};
    OverlayColor color{};
    OverlayStyle style{};
};

class Overlay {
public:
    // A drawer runs in every overlay pass until removed.
    static int AddDrawer(std::function<void()> draw);
    static void RemoveDrawer(int id);
    // One overlay pass: runs every drawer and records what they drew. The frame loop runs it once a
    // frame from the first drawer on.
    static void Render();
    static const std::vector<OverlayCommand>& Commands();
    // The next pass reports a click on the first button with this text (tests).
    static void ClickNext(std::string buttonText);

    // Drawing calls, valid inside a pass.
    static void DrawBox(const OverlayRect& rect, const OverlayColor& color);
    static void BeginArea(const OverlayRect& rect);
    static void EndArea();
    static void Label(std::string_view text, const OverlayStyle& style = {});
    static void Label(const OverlayRect& rect, std::string_view text, const OverlayStyle& style = {});
    static bool Button(std::string_view text, float width, float height);
    static void BeginHorizontal();
    static void EndHorizontal();
    static OverlayVec2 BeginScrollView(OverlayVec2 position);
    static void EndScrollView();
};

}  // namespace Engine
