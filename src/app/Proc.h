#pragma once
// A process state of the shell: the boot states, ProcInit, the states the scripts define, and
// ProcRestartHost.
#include <optional>
#include <string>

#include "lua/HostClass.h"

namespace HostFramework {

class Proc {
public:
    virtual ~Proc() = default;
    // The state's name; by default the simple class name. Nothing for a script state without one.
    virtual std::optional<std::string> type() const = 0;
    virtual void process() {}
    virtual void fixedUpdate() {}
    virtual void onBegin() {}
    virtual void onEnd() {}
    // A scene to load synchronously before the state becomes current, or nothing.
    virtual std::optional<std::string> loadSceneName() { return std::nullopt; }
};

// A host state named after its class.
template <const char* Name>
class NamedProc : public Proc {
public:
    std::optional<std::string> type() const override { return std::string(Name); }
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::Proc);
