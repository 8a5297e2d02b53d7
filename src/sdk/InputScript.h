// The scripted player of the --sim file: clicks on objects at given frames, so message boxes can be
// answered in a headless run.
//   {"input": [{"frame": 300, "click": "LoadingBg/.../ButtonConfirm"}]}
// "..." in a path stands for any number of levels. Steps run in frame order (the listed order among
// steps of the same frame); a step whose frame has passed when the player attaches runs at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Sdk {

class InputScript {
public:
    struct Step {
        int64_t frame = 1;
        std::string click;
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
    std::vector<Step> steps_;
    size_t next_ = 0;
};

}  // namespace Sdk
