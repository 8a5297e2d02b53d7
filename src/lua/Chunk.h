#pragma once
// The one chunk-loader entry: every chunk the state loads (require, dofile, loadfile, loadstring,
// load, the host's own runs) comes through here. A chunk that starts with the 16-byte marker is
// XXTEA ciphertext under the build-time key; anything else is loaded as it is.
#include <string>
#include <string_view>

#include <lua.hpp>

namespace Lua::Chunk {

inline constexpr size_t kMarkerSize = 16;

// The marker + the ciphertext of `plain`, in the format the loader reads.
std::string Encrypt(std::string_view plain);
std::string Encrypt(std::string_view plain, std::string_view key, std::string_view marker);

// Loads a chunk as luaL_loadbuffer does: pushes the function (status 0) or an error message.
int Load(lua_State* L, const char* data, size_t size, const char* chunkName);
int Load(lua_State* L, const char* data, size_t size, const char* chunkName, std::string_view key,
         std::string_view marker);

}  // namespace Lua::Chunk
