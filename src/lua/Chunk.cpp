#include "lua/Chunk.h"

#include <cstring>
#include <vector>

#include "lua/LuaSettings.h"
#include "lua/Xxtea.h"

namespace Lua::Chunk {

std::string Encrypt(std::string_view plain) { return Encrypt(plain, LuaSettings::ChunkKey, LuaSettings::ChunkMarker); }

std::string Encrypt(std::string_view plain, std::string_view key, std::string_view marker) {
    std::string out(marker.substr(0, kMarkerSize));
    out.resize(kMarkerSize, '\0');
    out += Xxtea::Encrypt(plain, Xxtea::MakeKey(key));
    return out;
}

int Load(lua_State* L, const char* data, size_t size, const char* chunkName) {
    return Load(L, data, size, chunkName, LuaSettings::ChunkKey, LuaSettings::ChunkMarker);
}

int Load(lua_State* L, const char* data, size_t size, const char* chunkName, std::string_view key,
         std::string_view marker) {
    // Byte by byte, never past the end of the chunk; the first difference makes it a plain chunk.
    // An empty chunk starts like nothing, so it is an empty plain chunk, not a truncated one.
    if (size == 0) return luaL_loadbuffer(L, "", 0, chunkName);
    size_t i = 0;
    for (; i < kMarkerSize && i < size; ++i) {
        if (data[i] != (i < marker.size() ? marker[i] : '\0')) return luaL_loadbuffer(L, data, size, chunkName);
    }
    if (i < kMarkerSize) {
        lua_pushfstring(L, "%s: truncated encrypted chunk", chunkName ? chunkName : "?");
        return LUA_ERRSYNTAX;
    }
    // One copy of the ciphertext, decrypted in place.
    std::vector<uint32_t> words;
    auto len = Xxtea::Decrypt(data + kMarkerSize, size - kMarkerSize, Xxtea::MakeKey(key), words);
    if (!len) {
        lua_pushfstring(L, "%s: cannot decrypt chunk (wrong key or damaged data)", chunkName ? chunkName : "?");
        return LUA_ERRSYNTAX;
    }
    if (*len == 0) return luaL_loadbuffer(L, "", 0, chunkName);
    return luaL_loadbuffer(L, reinterpret_cast<const char*>(words.data()), *len, chunkName);
}

}  // namespace Lua::Chunk
