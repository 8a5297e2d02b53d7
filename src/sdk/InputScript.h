// The scripted player of the --sim file: clicks on objects, pointers, the wheel and keys at given
// frames, so a headless run can answer message boxes and drive touch input.
//   {"input": [{"frame": 300, "click": "LoadingBg/.../ButtonConfirm"},
//              {"frame": 310, "down": [640, 360], "pointer": 0},
//              {"frame": 312, "move": [660, 360], "pointer": 0},
//              {"frame": 314, "up": [660, 360], "pointer": 0},
//              {"frame": 320, "wheel": 1.5, "position": [640, 360]},
//              {"frame": 330, "keyDown": "Escape"}, {"frame": 331, "keyUp": "Escape"}]}
// "..." in a path stands for any number of levels. Positions are screen pixels, as the raycasts see them;
// "pointer" is the finger id (from 0, default 0; -1 the mouse). "wheel" is the vertical scroll.
// Steps run in frame order (the listed order among steps of the same frame); a step whose frame has
// passed when the player attaches runs at once. A step with "after": "<object path>" waits for the
// first frame that object is there and active; from then on it and the later steps count their frames
// from that frame (it is their frame 0), so they reach what the scripts build however long the boot
// takes:   {"frame": 30, "down": [640, 360], "after": "ScreenCanvas2D/TouchPad"}, {"frame": 32, "up": ...}
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

namespace Sdk {

class InputScript {
public:
    enum class Action { Click, Down, Move, Up, Wheel, KeyDown, KeyUp };
    struct Step {
        int64_t frame = 1;
        Action action = Action::Click;
        std::string click;  // the object path of a click, the key of a key step
        int pointer = 0;
        glm::vec2 position{0.f};
        float wheel = 0.f;
        std::string after;  // an object path the step waits for
    };

    // The steps of the document's "input" list (none without one, or when it is not a list). Throws
    // SimError for a bad step.
    static std::vector<Step> Parse(const nlohmann::json& doc);

    static InputScript& Shared();
    void Load(std::vector<Step> steps);
    // Runs the steps due by this frame.
    void Tick(int64_t frame);
    size_t pending() const { return steps_.size() - next_; }

private:
    static void Run(const Step& s, const std::string& at);
    std::vector<Step> steps_;
    size_t next_ = 0;
    int64_t base_ = 0;     // the frame the steps count from
    size_t anchored_ = 0;  // steps before this one have had their "after" object found
};

}  // namespace Sdk
