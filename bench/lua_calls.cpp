// Cost of crossing the script boundary: host-to-script calls next to a raw lua_pcall of the same
// function (the per-frame hook path, Table::CallField, on an object whose methods come from its
// class, as script components have them), and a script-to-host method call.
#include <benchmark/benchmark.h>

#include "Paired.h"
#include "lua/Lua.h"

namespace {

class Probe : public Engine::Object {
    ENGINE_TYPE_NAME("Bench.Probe")
public:
    double sum = 0;
    double Add(double x) { return sum += x; }
};

Lua::Registration reg([] { Lua::Class<Probe>("Bench.Probe").Method("Add", &Probe::Add); });

constexpr int kBatch = 1000;

constexpr const char* kScript = R"(
total = 0
function tick(dt, udt) total = total + dt + udt end
Behaviour = {}
Behaviour.__index = Behaviour
function Behaviour:Update(dt) total = total + dt end
object = setmetatable({}, Behaviour)
)";

// The anchor: the function pushed from its registry slot and called with lua_pcall.
struct RawCall {
    lua_State* L;
    int ref;
    RawCall(lua_State* state, const char* global) : L(state) {
        lua_getglobal(L, global);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    void Call(double a, double b) const {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, a);
        lua_pushnumber(L, b);
        if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
    }
};

void FunctionCallVsRawPcall(benchmark::State& st) {
    Lua::State s;
    s.DoString(kScript);
    RawCall raw(s.L(), "tick");
    auto tick = s.GetFunction("tick");
    BenchPaired::Run(
        st, kBatch, [&] { for (int i = 0; i < kBatch; ++i) raw.Call(0.016, 0.017); },
        [&] { for (int i = 0; i < kBatch; ++i) tick.Call(0.016, 0.017); });
}
BENCHMARK(FunctionCallVsRawPcall)->Iterations(200);

// The hook path: object:Update(dt) looked up through the object's class on every call.
void CallFieldVsRawPcall(benchmark::State& st) {
    Lua::State s;
    s.DoString(kScript);
    lua_State* L = s.L();
    lua_getglobal(L, "Behaviour");
    lua_getfield(L, -1, "Update");
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    lua_getglobal(L, "object");
    int self = luaL_ref(L, LUA_REGISTRYINDEX);
    Lua::Table object = s.GetTable("object");
    BenchPaired::Run(
        st, kBatch,
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
                lua_rawgeti(L, LUA_REGISTRYINDEX, self);
                lua_pushnumber(L, 0.016);
                if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
            }
        },
        [&] { for (int i = 0; i < kBatch; ++i) object.CallField("Update", object, 0.016); });
}
BENCHMARK(CallFieldVsRawPcall)->Iterations(200);

void ScriptToHostMethodCall(benchmark::State& st) {
    Lua::State s;
    s.BindClasses();
    Probe probe;
    s.SetGlobal("probe", &probe);
    s.DoString("function run(n) local p = probe for i = 1, n do p:Add(1) end end");
    auto run = s.GetFunction("run");
    for (auto _ : st) run.Call(kBatch);
    st.SetItemsProcessed(st.iterations() * kBatch);
    benchmark::DoNotOptimize(probe.sum);
}
BENCHMARK(ScriptToHostMethodCall);

}  // namespace

BENCHMARK_MAIN();
