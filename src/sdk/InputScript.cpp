#include "sdk/InputScript.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputModule.h"
#include "sdk/SimConfig.h"

namespace Sdk {

namespace {

glm::vec2 Position(const nlohmann::json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw SimError(where + " must be a screen position [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
}

// Fills the action and its own fields; Parse adds frame and "after". The whole table is scanned
// even after a match, so a step with both "down" and "up" is refused instead of one of them being
// ignored.
InputScript::Step ParseAction(const nlohmann::json& s, const std::string& where) {
    using Action = InputScript::Action;
    InputScript::Step step;
    static const std::pair<const char*, Action> kActions[] = {{"click", Action::Click}, {"down", Action::Down}, {"move", Action::Move},
                                                              {"up", Action::Up},       {"wheel", Action::Wheel}, {"keyDown", Action::KeyDown},
                                                              {"keyUp", Action::KeyUp}};
    const char* found = nullptr;
    for (auto& [name, action] : kActions) {
        if (!s.contains(name)) continue;
        if (found) throw SimError(where + " has both \"" + found + "\" and \"" + name + "\"");
        found = name;
        step.action = action;
    }
    if (!found) throw SimError(where + " needs one of click, down, move, up, wheel, keyDown, keyUp");
    const nlohmann::json& v = s.at(found);
    const std::string at = where + "." + found;
    switch (step.action) {
    case Action::Click:
    case Action::KeyDown:
    case Action::KeyUp:
        if (!v.is_string() || v.get<std::string>().empty())
            throw SimError(at + (step.action == Action::Click ? " must be an object path" : " must be a key name"));
        // Click and key steps share this field: Run reads it as the key name, Tick as the object
        // path.
        step.click = v.get<std::string>();
        break;
    case Action::Down:
    case Action::Move:
    case Action::Up:
        step.position = Position(v, at);
        if (auto p = s.find("pointer"); p != s.end()) {
            // The range is checked on 64 bits before narrowing: 4294967296 is refused here, while
            // as a 32-bit int it would become finger 0.
            if (!p->is_number_integer() || p->get<int64_t>() < -1 || p->get<int64_t>() > 31)
                throw SimError(where + ".pointer must be a finger id from 0 (or -1, the mouse)");
            step.pointer = p->get<int>();
        }
        break;
    case Action::Wheel:
        if (!v.is_number()) throw SimError(at + " must be a number");
        step.wheel = v.get<float>();
        // Without a position the wheel turns at (0, 0), the default of Step.
        if (auto p = s.find("position"); p != s.end()) step.position = Position(*p, where + ".position");
        break;
    }
    return step;
}

}  // namespace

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
        // A number written as 30.0 is a float to the JSON library, so it is refused too.
        if (frame == s.end() || !frame->is_number_integer() || frame->get<int64_t>() < 1)
            throw SimError(where + ".frame must be a whole number from 1");
        steps.push_back(ParseAction(s, where));
        steps.back().frame = frame->get<int64_t>();
        if (auto after = s.find("after"); after != s.end()) {
            if (!after->is_string() || after->get<std::string>().empty()) throw SimError(where + ".after must be an object path");
            steps.back().after = after->get<std::string>();
        }
    }
    // Sorting uses the written frame numbers, before any "after" has moved the base. A step at 30
    // with "after" therefore goes ahead of a plain step at 300, which then also counts from the
    // object's frame. The sort must be stable to keep a down before an up of the same frame.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return steps;
}

void InputScript::Run(const Step& s, const std::string& at) {
    auto& input = Engine::UI::InputModule::Current();
    char where[64];
    std::snprintf(where, sizeof where, " %d at (%g, %g)", s.pointer, double(s.position.x), double(s.position.y));
    switch (s.action) {
    case Action::Down: input.PointerDown(s.pointer, s.position); Engine::Log::Info(std::string("input: down") + where + at); break;
    case Action::Move: input.PointerMove(s.pointer, s.position); Engine::Log::Info(std::string("input: move") + where + at); break;
    case Action::Up: input.PointerUp(s.pointer, s.position); Engine::Log::Info(std::string("input: up") + where + at); break;
    case Action::Wheel:
        input.Scroll(s.position, {0.f, s.wheel});
        Engine::Log::Info("input: wheel " + std::to_string(s.wheel) + at);
        break;
    case Action::KeyDown: input.KeyDown(s.click); Engine::Log::Info("input: key down " + s.click + at); break;
    case Action::KeyUp: input.KeyUp(s.click); Engine::Log::Info("input: key up " + s.click + at); break;
    case Action::Click: break;
    }
}

InputScript& InputScript::Shared() {
    static InputScript script;
    return script;
}

// Steps of the former script that have not run are dropped. The anchor has to go back to 0 as
// well, or the first steps of the new list would skip the wait for their "after" object.
void InputScript::Load(std::vector<Step> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    base_ = 0;
    anchored_ = 0;
}

// Runs as many steps as are due, so one call can catch up on several. Example: a step at 30 whose
// object is found at frame 200 sets base_ to 200 and runs at 230; a following step at 32 runs at
// 232.
void InputScript::Tick(int64_t frame) {
    while (next_ < steps_.size()) {
        const Step& waiting = steps_[next_];
        if (!waiting.after.empty() && anchored_ <= next_) {
            // Held, with every later step, until its object is there and active.
            auto* object = Engine::UI::EventSystem::FindByPath(waiting.after);
            if (!object || !object->activeInHierarchy()) return;
            base_ = frame;
            // Marks this step as found, so the object is not looked up again while the step waits
            // for its frame, even if it goes away meanwhile. A later step with its own "after" is
            // still above the mark and moves the base again.
            anchored_ = next_ + 1;
            Engine::Log::Info("input: " + waiting.after + " is there at frame " + std::to_string(frame) + "; the steps count from it");
        }
        if (base_ + waiting.frame > frame) return;
        // The step is used up before it runs, so a click that fails is not tried again on the next
        // frame.
        const Step& s = steps_[next_++];
        const std::string at = " at frame " + std::to_string(frame);
        if (s.action != Action::Click) {
            Run(s, at);
            continue;
        }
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
