# Build settings of the network transport (src/network/NetSettings.h). Test values where the
# product has none of its own; a release build sets its own with -D on the cmake command line.
set(NET_TCP_MAX_FRAME_SIZE "16777216" CACHE STRING "largest TCP frame (length field included) accepted from the game server, in bytes")
set(NET_GZIP_MAX_OUTPUT_SIZE "67108864" CACHE STRING "most bytes one gzip inflation may produce before it fails, in bytes")
