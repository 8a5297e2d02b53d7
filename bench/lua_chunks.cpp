// Load time of plain and encrypted script chunks, interleaved load by load so that both see the
// same machine: the plain load is the anchor of the encrypted one.
#include <benchmark/benchmark.h>

#include "Paired.h"
#include "lua/Lua.h"

namespace {

std::string MakeScript(size_t functions) {
    std::string s = "local M = {}\n";
    for (size_t i = 0; i < functions; ++i)
        s += "function M.f" + std::to_string(i) + "(a, b)\n  local t = { a = a, b = b, n = " + std::to_string(i) +
             " }\n  return t.a + t.b * t.n\nend\n";
    return s + "return M\n";
}

void PlainVsEncryptedChunk(benchmark::State& st) {
    const std::string plain = MakeScript(size_t(st.range(0)));
    const std::string encrypted = Lua::Chunk::Encrypt(plain);
    Lua::State s;
    lua_State* L = s.L();
    auto load = [&](const std::string& chunk) {
        if (Lua::Chunk::Load(L, chunk.data(), chunk.size(), "=bench") != 0) st.SkipWithError(lua_tostring(L, -1));
        lua_settop(L, 0);
    };
    const int batch = st.range(0) >= 1000 ? 1 : 50;
    BenchPaired::Run(
        st, batch, [&] { for (int i = 0; i < batch; ++i) load(plain); },
        [&] { for (int i = 0; i < batch; ++i) load(encrypted); });
    st.SetBytesProcessed(int64_t(st.iterations()) * batch * int64_t(plain.size() + encrypted.size()));
}
BENCHMARK(PlainVsEncryptedChunk)->Arg(10)->Iterations(400);
BENCHMARK(PlainVsEncryptedChunk)->Arg(1000)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
