# Build settings of the boot screen (src/update/BootSettings.h). Test values where the product
# has none of its own; a release build sets its own with -D on the cmake command line.
set(BOOT_CENTER_HOST "127.0.0.1" CACHE STRING "host of the gateway address that InternalData carries (nothing uses it)")
