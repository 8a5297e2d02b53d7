// The chunk loader (marker + XXTEA), the loaders that share it, and shelltool encrypt.
#include <cstdlib>

#include "LuaTestSupport.h"
#include "lua/LuaSettings.h"
#include "lua/Xxtea.h"

namespace {

using LuaTest::ScriptTest;

TEST(Xxtea, RoundTripsEverySizeAndRejectsAnotherKey) {
    const auto key = Lua::Xxtea::MakeKey("0123456789abcdef");
    const auto other = Lua::Xxtea::MakeKey("0123456789abcdeX");
    for (size_t n = 0; n < 40; ++n) {
        std::string plain;
        for (size_t i = 0; i < n; ++i) plain += char(i * 37 + 1);
        const std::string cipher = Lua::Xxtea::Encrypt(plain, key);
        // The text is rounded up to whole 4-byte words and one length word is added: 5 bytes make
        // 2 + 1 words, 12 bytes. Empty text stays empty.
        EXPECT_EQ(cipher.size(), n == 0 ? 0 : ((n + 3) / 4 + 1) * 4);
        if (n) {
            EXPECT_NE(cipher.substr(0, n), plain);
        }
        EXPECT_EQ(Lua::Xxtea::Decrypt(cipher, key), plain) << n;
        // Empty ciphertext is left out, as it holds nothing that could reveal a wrong key.
        if (n) {
            EXPECT_FALSE(Lua::Xxtea::Decrypt(cipher, other)) << n;
        }
    }
    // Keys are cut or padded to 16 bytes.
    EXPECT_EQ(Lua::Xxtea::Decrypt(Lua::Xxtea::Encrypt("abc", Lua::Xxtea::MakeKey("short")),
                                  Lua::Xxtea::MakeKey(std::string("short\0\0\0", 8))),
              "abc");
    // The first 16 characters equal the key above; the ++ is cut off.
    EXPECT_EQ(Lua::Xxtea::Decrypt(Lua::Xxtea::Encrypt("abc", Lua::Xxtea::MakeKey("0123456789abcdef++")), key), "abc");
}

TEST(Xxtea, LengthWordOutsideItsRangeFails) {
    // Forge ciphertexts whose decrypted length word claims too much or too little.
    const auto key = Lua::Xxtea::MakeKey("k");
    for (uint32_t claimed : {0u, 4u, 9u, 100u}) {
        // Two data words hold 8 bytes. A length of 4 or less would have needed one word and 9 does
        // not fit, which gives the range 5..8.
        uint32_t words[3] = {1, 2, claimed};  // 3 words: the length must be 5..8
        // Encrypts in place with the right key, so the length word is the one thing wrong with the
        // ciphertext.
        Lua::Xxtea::EncryptWords(words, 3, key);
        std::string cipher(reinterpret_cast<const char*>(words), sizeof words);
        // None of the four claimed lengths lies in 5..8, so Decrypt must return an empty optional
        // for each.
        EXPECT_EQ(Lua::Xxtea::Decrypt(cipher, key).has_value(), claimed >= 5 && claimed <= 8) << claimed;
    }
}

// Run calls the chunk loader directly, with key and marker open to change, while the other tests
// go through the script-side loaders.
class Chunks : public ScriptTest {
protected:
    // Loads through the chunk loader and runs; the first result, or the load error.
    std::string Run(const std::string& chunk, std::string_view key = Lua::LuaSettings::ChunkKey,
                    std::string_view marker = Lua::LuaSettings::ChunkMarker) {
        lua_State* L = state->L();
        if (Lua::Chunk::Load(L, chunk.data(), chunk.size(), "=c", key, marker) != 0) {
            std::string msg = std::string("load error: ") + lua_tostring(L, -1);
            // Clears the stack so that the next Run in the same test starts from an empty one.
            lua_settop(L, 0);
            return msg;
        }
        // Asks for exactly one result, so a chunk that returns nothing yields nil. The call is
        // unprotected: a chunk given to Run must not raise an error.
        lua_call(L, 0, 1);
        // lua_tostring returns a null pointer for nil, which std::string cannot take. The text is
        // copied here, before the stack is cleared.
        std::string out = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
        lua_settop(L, 0);
        return out;
    }
};

TEST_F(Chunks, MarkerDecidesHowAChunkLoads) {
    const std::string marker = Lua::LuaSettings::ChunkMarker;
    const std::string code = "return 'ran'";
    EXPECT_EQ(Run(code), "ran");
    EXPECT_EQ(Run(Lua::Chunk::Encrypt(code)), "ran");
    // The marker with nothing after it counts as encrypted, but has no content to decrypt.
    EXPECT_EQ(Run(marker), "nil");  // empty ciphertext: an empty chunk
    EXPECT_EQ(Run(""), "nil");      // nothing to compare: an empty plain chunk, not a truncated one
    EXPECT_NE(Run(Lua::Chunk::Encrypt(code, "another-key-0000", marker)).find("load error"), std::string::npos);
    // Shorter than the marker but matching as far as it goes: an error, no read past the end.
    for (size_t n : {1u, 8u, 15u}) {
        const std::string prefix = marker.substr(0, n);
        EXPECT_NE(Run(prefix).find("truncated"), std::string::npos) << n;
    }
    // A prefix of the marker, then a difference: loaded as plain. (A marker that reads as a Lua
    // comment makes such a chunk runnable.)
    const std::string comment = "--hidden-marker-";
    // The first 8 characters, --hidden, match the marker, and the newline then differs from its
    // hyphen. Lua skips that first line as a comment and runs the second.
    EXPECT_EQ(Run("--hidden\nreturn 'plain'", Lua::LuaSettings::ChunkKey, comment), "plain");
    EXPECT_EQ(Run(Lua::Chunk::Encrypt(code, Lua::LuaSettings::ChunkKey, comment), Lua::LuaSettings::ChunkKey, comment),
              "ran");
}

TEST_F(Chunks, EveryLoaderGoesThroughTheChunkLoader) {
    // Returns its first argument if there is one, which lets the loadfile line below show that
    // arguments reach the decrypted chunk.
    const std::string secret = Lua::Chunk::Encrypt("return (...) or 'secret'");
    dir.Write("Enc/Mod.lua", Lua::Chunk::Encrypt("return { v = 'module' }"));
    dir.Write("EncFile.lua", secret);
    state->SetGlobal("blob", secret);
    EXPECT_EQ(Eval("return require('Enc.Mod').v").AsText(), "module");
    EXPECT_EQ(Eval("return require('Enc/Mod').v").AsText(), "module");
    EXPECT_EQ(Eval("return dofile('EncFile')").AsText(), "secret");
    EXPECT_EQ(Eval("return loadfile('EncFile.lua')('arg')").AsText(), "arg");
    EXPECT_EQ(Eval("return loadstring(blob)()").AsText(), "secret");
    EXPECT_EQ(Eval("return load(blob)()").AsText(), "secret");
    // The pieces split inside the marker, after byte 5, so load has to join them before it can
    // recognise the chunk. parts[3] is nil and ends the input.
    EXPECT_EQ(Eval("local parts = { blob:sub(1, 5), blob:sub(6) }; local i = 0; "
                   "return load(function() i = i + 1; return parts[i] end)()")
                  .AsText(),
              "secret");
    state->DoFile("EncFile");
    // A chunk made with another key fails to load through every door.
    dir.Write("Bad.lua", Lua::Chunk::Encrypt("return 1", "another-key-0000", Lua::LuaSettings::ChunkMarker));
    // The same failure shows in three ways: DoFile throws, require raises a script error, and
    // loadfile returns nil with a message.
    EXPECT_THROW(state->DoFile("Bad"), Lua::Error);
    EXPECT_FALSE(Eval("return pcall(require, 'Bad')").AsBool());
    EXPECT_TRUE(Eval("local f, err = loadfile('Bad'); return f == nil and err:find('decrypt') ~= nil").AsBool());
}

TEST_F(Chunks, EmptyChunkLoadsThroughEveryDoor) {
    dir.Write("Empty.lua", "");
    // require yields true when a module returns no value.
    EXPECT_TRUE(Eval("return require('Empty')").AsBool());  // a module that returns nothing
    // select('#') counts the results, which tells no result apart from a single nil.
    EXPECT_TRUE(Eval("return select('#', dofile('Empty')) == 0").AsBool());
    EXPECT_TRUE(Eval("return type(loadfile('Empty.lua')) == 'function'").AsBool());
    EXPECT_TRUE(Eval("return select('#', loadstring('')()) == 0").AsBool());
    EXPECT_TRUE(Eval("return select('#', load('')()) == 0").AsBool());
    // The reader ends the input on its first call, so load sees no piece at all.
    EXPECT_TRUE(Eval("return select('#', load(function() return nil end)()) == 0").AsBool());
    state->DoFile("Empty");
    EXPECT_TRUE(state->DoString("").empty());
}

TEST_F(Chunks, MissingFilesNameEveryCandidate) {
    try {
        state->DoFile("Nowhere");
        FAIL();
    } catch (const Lua::Error& e) {
        // Candidates appear in search order, the test folder before the prelude folder. The whole
        // text is compared, so a change of wording or order fails here.
        EXPECT_EQ(std::string(e.what()), "cannot open Nowhere: No such file or directory\n\tno file '" + dir.Path() +
                                             "/Nowhere.lua'\n\tno file '" + LuaTest::PreludeDir() + "/Nowhere.lua'");
    }
    auto r = state->DoString("return pcall(require, 'a.b')");
    const std::string msg = r[1].AsText();
    // The message keeps the module name as written, while the candidate paths have its dot turned
    // into a slash.
    EXPECT_NE(msg.find("module 'a.b' not found:"), std::string::npos) << msg;
    EXPECT_NE(msg.find("\n\tno file '" + dir.Path() + "/a/b.lua'"), std::string::npos) << msg;
    EXPECT_NE(msg.find("\n\tno file '" + LuaTest::PreludeDir() + "/a/b.lua'"), std::string::npos) << msg;
}

TEST(ModulePath, StartsEmptyWhateverTheEnvironmentSays) {
    ::setenv("LUA_PATH", "/usr/share/lua/5.1/?.lua", 1);
    ::setenv("LUA_CPATH", "/usr/lib/lua/5.1/?.so", 1);
    // Lua 5.1 reads both variables when the package library is opened, so they must be set before
    // the state is constructed.
    Lua::State s;
    ::unsetenv("LUA_PATH");
    ::unsetenv("LUA_CPATH");
    auto r = s.DoString("return package.path, package.cpath, #package.loaders");
    EXPECT_EQ(r[0].AsText(), "");
    EXPECT_EQ(r[1].AsText(), "");
    EXPECT_EQ(r[2].AsNumber(), 2);  // preload and the host's file searcher
}

TEST(SearchPatterns, FolderBecomesOnePattern) {
    // The list is shared static data; it is cleared first so that earlier paths do not show up,
    // and again at the end.
    Lua::SearchPaths::Clear();
    EXPECT_TRUE(Lua::SearchPaths::AddPath("Lua"));
    // The trailing slash leads to the same pattern, Lua/?.lua, so nothing is added and the result
    // is false.
    EXPECT_FALSE(Lua::SearchPaths::AddPath("Lua/"));
    EXPECT_TRUE(Lua::SearchPaths::AddPath("a\\b"));
    EXPECT_TRUE(Lua::SearchPaths::AddPath(""));
    // Order of adding is kept, backslashes become slashes, and an empty folder gives a bare ?.lua.
    EXPECT_EQ(Lua::SearchPaths::List(), (std::vector<std::string>{"Lua/?.lua", "a/b/?.lua", "?.lua"}));
    Lua::SearchPaths::Clear();
}

TEST_F(Chunks, ShelltoolEncryptWritesALoadableChunk) {
    const std::string in = dir.Write("plain/Tool.lua", "return 'from tool'");
    const std::string out = dir.Path() + "/Tool.lua";
    const std::string cmd = std::string(SHELL_BIN_DIR) + "/shelltool encrypt '" + in + "' '" + out + "'";
    // Asserted, because the checks below read the file that the command writes.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The marker is 16 bytes long and stands unencrypted at the start of the file.
    EXPECT_EQ(bytes.substr(0, 16), Lua::LuaSettings::ChunkMarker);
    EXPECT_EQ(bytes.find("from tool"), std::string::npos);
    // The output went into the test folder, where require looks, so the tool's key and marker must
    // match those of the loader.
    EXPECT_EQ(Eval("return require('Tool')").AsText(), "from tool");
    // Wrong use fails without writing anything.
    EXPECT_NE(std::system((std::string(SHELL_BIN_DIR) + "/shelltool encrypt '" + dir.Path() + "/none' '" + dir.Path() +
                           "/x.lua' 2>/dev/null")
                              .c_str()),
              0);
    // The input none does not exist, so the tool must fail before it creates the output file.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/x.lua"));
}

}  // namespace
