#include "sdk/InputScript.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/EventSystem.h"
#include "sdk/SimConfig.h"

namespace Sdk {

std::vector<InputScript::Step> InputScript::Parse(const nlohmann::json& doc) {
    std::vector<Step> steps;
    if (!doc.is_object()) return steps;
    auto it = doc.find("input");
    if (it == doc.end() || it->is_null()) return steps;
    if (!it->is_array()) {
        // Not a list of steps: some other use of the key, so no scripted input.
        Engine::Log::Warning("sim: \"input\" is not a list; no scripted input");
        return steps;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& s = (*it)[i];
        const std::string where = "sim: \"input\"[" + std::to_string(i) + "]";
        if (!s.is_object()) throw SimError(where + " must be an object");
        auto frame = s.find("frame");
        if (frame == s.end() || !frame->is_number_integer() || frame->get<int64_t>() < 1)
            throw SimError(where + ".frame must be a whole number from 1");
        auto click = s.find("click");
        if (click == s.end() || !click->is_string() || click->get<std::string>().empty())
            throw SimError(where + ".click must be an object path");
        steps.push_back({frame->get<int64_t>(), click->get<std::string>()});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return steps;
}

InputScript& InputScript::Shared() {
    static InputScript script;
    return script;
}

void InputScript::Load(std::vector<Step> steps) {
    steps_ = std::move(steps);
    next_ = 0;
}

void InputScript::Tick(int64_t frame) {
    while (next_ < steps_.size() && steps_[next_].frame <= frame) {
        const Step& s = steps_[next_++];
        const std::string at = " at frame " + std::to_string(frame);
        auto* target = Engine::UI::EventSystem::FindByPath(s.click);
        if (!target)
            Engine::Log::Warning("input: no object " + s.click + at);
        else if (!Engine::UI::EventSystem::Click(target))
            Engine::Log::Warning("input: " + s.click + " cannot be clicked" + at);
        else
            Engine::Log::Info("input: clicked " + s.click + at);
    }
}

}  // namespace Sdk
