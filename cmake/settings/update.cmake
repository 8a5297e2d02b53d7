# Build settings of the hot update (src/update/UpdateSettings.h). Test values where the product
# has none of its own; a release build sets its own with -D on the cmake command line.
set(UPDATE_ARCHIVE_IDLE_TIMEOUT_SECONDS "30" CACHE STRING "seconds without a received byte after which an archive attempt counts as failed")
