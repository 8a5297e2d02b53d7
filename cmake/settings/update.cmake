# Build settings of the hot update (src/update/UpdateSettings.h). Test values where the product
# has none of its own; a release build sets its own with -D on the cmake command line.
set(UPDATE_ARCHIVE_IDLE_TIMEOUT_SECONDS "30" CACHE STRING "seconds without a received byte after which an archive attempt counts as failed")
set(UPDATE_ARCHIVE_MAX_BYTES "17179869184" CACHE STRING "largest archive size a version reply may declare; larger or non-positive sizes refuse the reply")
set(UPDATE_ARCHIVE_MAX_REDIRECTS "3" CACHE STRING "redirects an archive request follows before the attempt fails")
set(UPDATE_ARCHIVE_SPEED_WINDOW_SECONDS "60" CACHE STRING "window over which an archive attempt's average speed is measured")
set(UPDATE_ARCHIVE_MIN_BYTES_PER_SECOND "1024" CACHE STRING "average speed over the window below which an archive attempt counts as stalled")
set(UPDATE_VERSION_REPLY_MAX_BYTES "1048576" CACHE STRING "longest version reply the client reads; a longer one fails the version query")
