// Load rate of plain and encrypted script chunks (chunks per second and bytes per second).
#include <benchmark/benchmark.h>

#include "lua/Lua.h"

namespace {

std::string MakeScript(size_t functions) {
    std::string s = "local M = {}\n";
    for (size_t i = 0; i < functions; ++i)
        s += "function M.f" + std::to_string(i) + "(a, b)\n  local t = { a = a, b = b, n = " + std::to_string(i) +
             " }\n  return t.a + t.b * t.n\nend\n";
    return s + "return M\n";
}

void LoadChunk(benchmark::State& st, bool encrypted) {
    const std::string plain = MakeScript(size_t(st.range(0)));
    const std::string chunk = encrypted ? Lua::Chunk::Encrypt(plain) : plain;
    Lua::State s;
    lua_State* L = s.L();
    for (auto _ : st) {
        if (Lua::Chunk::Load(L, chunk.data(), chunk.size(), "=bench") != 0) st.SkipWithError(lua_tostring(L, -1));
        lua_settop(L, 0);
    }
    st.SetItemsProcessed(st.iterations());
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(chunk.size()));
}

void PlainChunk(benchmark::State& st) { LoadChunk(st, false); }
void EncryptedChunk(benchmark::State& st) { LoadChunk(st, true); }
BENCHMARK(PlainChunk)->Arg(10)->Arg(1000);
BENCHMARK(EncryptedChunk)->Arg(10)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
