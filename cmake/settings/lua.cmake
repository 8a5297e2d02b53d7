# Build settings of the script binding layer (src/lua/LuaSettings.h). Test values where the
# product has none of its own; a release build sets its own with -D on the cmake command line.
# Every encrypted chunk the update server delivers must be made with the same key and marker
# (tools/shelltool encrypt uses these values too).
set(LUA_CHUNK_KEY "test-chunk-key16" CACHE STRING "16-character XXTEA key of encrypted script chunks")
set(LUA_CHUNK_MARKER "@@SHELL-CHUNK@@!" CACHE STRING "16-character marker that starts an encrypted script chunk")
set(LUA_BINDING_FOLDER "Binding" CACHE STRING "sub-folder of every script search root that holds the binding layer's prelude scripts")
