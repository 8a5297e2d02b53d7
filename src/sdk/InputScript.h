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
// passed when the player attaches runs at once. With "inputAfter": "<object path>" beside the list,
// the frames count from the first frame the object is there and active (that frame is 0), so the
// steps reach what the scripts build however long the boot takes.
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
    };

    // The steps of the document's "input" list (none without one, or when it is not a list). Throws
    // SimError for a bad step.
    static std::vector<Step> Parse(const nlohmann::json& doc);
    // The document's "inputAfter" path, empty without one. Throws SimError when it is not a text.
    static std::string ParseStart(const nlohmann::json& doc);

    static InputScript& Shared();
    void Load(std::vector<Step> steps, std::string startPath = {});
    // Runs the steps due by this frame.
    void Tick(int64_t frame);
    size_t pending() const { return steps_.size() - next_; }

private:
    static void Run(const Step& s, const std::string& at);
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::string startPath_;
    int64_t base_ = 0;  // the frame the steps count from
};

}  // namespace Sdk
