# Build settings of the boot screen.
set(BOOT_CENTER_HOST "127.0.0.1" CACHE STRING "host of the gateway address that InternalData carries (nothing uses it)")
