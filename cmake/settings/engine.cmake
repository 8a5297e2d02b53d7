# Build settings of the engine stand-in.
set(ENGINE_BUNDLE_MAX_ENTRY_SIZE "268435456" CACHE STRING "Largest unpacked size in bytes of one bundle entry; an entry declaring more fails to load")
