// Cost of crossing the script boundary: a host-to-script call and a script-to-host method call.
#include <benchmark/benchmark.h>

#include "lua/Lua.h"

namespace {

class Probe : public Engine::Object {
    ENGINE_TYPE_NAME("Bench.Probe")
public:
    double sum = 0;
    double Add(double x) { return sum += x; }
};

Lua::Registration reg([] { Lua::Class<Probe>("Bench.Probe").Method("Add", &Probe::Add); });

void HostToScriptCall(benchmark::State& st) {
    Lua::State s;
    s.DoString("total = 0; function tick(dt, udt) total = total + dt + udt end");
    auto tick = s.GetFunction("tick");
    for (auto _ : st) tick.Call(0.016, 0.017);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(HostToScriptCall);

void ScriptToHostMethodCall(benchmark::State& st) {
    Lua::State s;
    s.BindClasses();
    Probe probe;
    s.SetGlobal("probe", &probe);
    s.DoString("function run(n) local p = probe for i = 1, n do p:Add(1) end end");
    auto run = s.GetFunction("run");
    constexpr int kBatch = 1000;
    for (auto _ : st) run.Call(kBatch);
    st.SetItemsProcessed(st.iterations() * kBatch);
    benchmark::DoNotOptimize(probe.sum);
}
BENCHMARK(ScriptToHostMethodCall);

}  // namespace

BENCHMARK_MAIN();
