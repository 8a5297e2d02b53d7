# Script chunk protection. Every encrypted chunk the update server delivers must be made with the
# same key and marker (tools/shelltool encrypt uses these values too).
set(LUA_CHUNK_KEY "test-chunk-key16" CACHE STRING "16-character XXTEA key of encrypted script chunks")
set(LUA_CHUNK_MARKER "@@SHELL-CHUNK@@!" CACHE STRING "16-character marker that starts an encrypted script chunk")
# Sub-folder of every script search root that holds the binding layer's own prelude scripts.
set(LUA_BINDING_FOLDER "Binding" CACHE STRING "Folder of the binding layer's prelude scripts")
