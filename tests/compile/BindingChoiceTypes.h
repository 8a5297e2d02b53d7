#pragma once
// The types of the binding-choice checks: a value type whose conversion lives in SpotStack.h, a
// class declared as a host class, and a class that is neither.
#include "lua/HostClass.h"

namespace Checks {
struct Spot {
    float x = 0;
};
struct Gadget {
    int n = 0;
};
struct Stray {
    int n = 0;
};
}  // namespace Checks

LUA_HOST_CLASS(Checks::Gadget);
