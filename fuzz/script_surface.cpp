// The whole script surface: the input picks members of the registered classes, the objects they
// run on and their arguments (hostile values or objects of the pool), against the real managers.
// Every call must end in a result or a Lua error with a text message.
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "support/LoopbackOnly.h"
#include "support/ScriptSurface.h"

namespace SS = TestSupport::ScriptSurface;

namespace {

const std::vector<SS::Member>& Members() {
    static const auto* all = [] {
        auto* list = new std::vector<SS::Member>;
        for (auto* c : Lua::AllClasses())
            for (auto& m : SS::MembersOf(*c))
                if (!SS::IsExcluded(m)) list->push_back(m);
        return list;
    }();
    return *all;
}

// A fresh world for each input, gone again at its end: a finding replays from its input alone, and
// what an input leaves allocated is a leak. Rebuilt within an input whenever a call ended the host.
std::unique_ptr<SS::World> world;

SS::World& World() {
    if (!world || !world->Intact()) {
        world.reset();
        world = std::make_unique<SS::World>(Fuzz::ScratchDir() / "world");
    }
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& members = Members();
    if (members.empty()) return 0;
    size_t at = 0;
    // Each call: two bytes for the member, one for the object and the argument count, then one a
    // value: below 0x80 a hostile value, else an object of the pool.
    for (int calls = 0; calls < 16 && at + 3 <= size; ++calls) {
        const SS::Member& m = members[(size_t(data[at]) | size_t(data[at + 1]) << 8) % members.size()];
        const uint8_t shape = data[at + 2];
        at += 3;
        SS::World& w = World();
        int target = 0;
        if (m.OnInstance()) {
            auto targets = w.TargetsOf(*m.cls);
            if (targets.empty()) continue;
            target = targets[(shape & 3) % targets.size()];
        }
        w.AimAt(*m.cls);
        const int count = (shape >> 2) % (m.maxArgs + 2);
        std::vector<int> args;
        for (int k = 0; k < count && at < size; ++k, ++at) {
            const uint8_t v = data[at];
            if (v < 0x80 || w.Pool().empty())
                args.push_back(SS::Nil + v % SS::kValueCount);
            else
                args.push_back(SS::kPoolBase + int(v % w.Pool().size()));
        }
        SS::Outcome o = w.Call(m, target, args);
        if (!o.ok && !o.textError) Fuzz::Fail(m.Qualified() + ": the error value is not a message");
        if (w.Intact()) w.Pump(1);
    }
    world.reset();
    return 0;
}
