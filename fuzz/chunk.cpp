// Script chunks, plain and behind the encryption marker, into the one chunk-loader entry. Loading
// only: running what a fuzzer writes proves nothing about the loader.
#include <lua.hpp>

#include <string>

#include "FuzzSupport.h"
#include "lua/Chunk.h"
#include "lua/LuaSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = luaL_newstate();
    if (size < 1) return 0;
    // An odd first byte puts the marker in front, so the decryption path sees the rest.
    std::string chunk;
    if (data[0] & 1) chunk = Lua::LuaSettings::ChunkMarker;
    chunk.append(reinterpret_cast<const char*>(data + 1), size - 1);
    Lua::Chunk::Load(L, chunk.data(), chunk.size(), "=fuzz");
    lua_settop(L, 0);
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
