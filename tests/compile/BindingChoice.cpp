// Compiled by the build's checks, never linked. CHECK 0 registers members the binding layer can
// tell apart and must compile; every other CHECK registers one member whose parameter or result
// type the layer must refuse to guess about, and must fail with that static assertion.
#include "BindingChoiceTypes.h"
#if CHECK == 0 || CHECK == 4
#include "SpotStack.h"
#endif
#include "lua/Class.h"

#if CHECK == 4
LUA_HOST_CLASS(Checks::Spot);
#endif

namespace {
using Checks::Gadget;
using Checks::Spot;
using Checks::Stray;

[[maybe_unused]] Lua::Registration reg([] {
    Lua::Class<Gadget> c("Checks.Gadget");
#if CHECK == 0
    c.Method("Move", [](Gadget& g, Spot s) { g.n = int(s.x); })
        .Method("Where", [](Gadget& g) { return Spot{float(g.n)}; })
        .Method("Swap", [](Gadget& g, Gadget* other) { return other ? other : &g; });
#elif CHECK == 1
    // A value parameter whose conversion is in a header this file does not include.
    c.Method("Move", [](Gadget& g, Spot s) { g.n = int(s.x); });
#elif CHECK == 2
    // The same as a result.
    c.Method("Where", [](Gadget& g) { return Spot{float(g.n)}; });
#elif CHECK == 3
    // A class that is no host class, as an optional object.
    c.Method("Take", [](Gadget& g, Stray* s) { g.n = s ? s->n : 0; });
#elif CHECK == 4
    // A type declared both ways.
    c.Method("Move", [](Gadget& g, Spot s) { g.n = int(s.x); });
#endif
});
}  // namespace
