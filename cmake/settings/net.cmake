# Game-server channel limits.
set(SHELL_TCP_MAX_FRAME_SIZE "16777216" CACHE STRING "Largest TCP frame (length field included) accepted from the game server, in bytes")
