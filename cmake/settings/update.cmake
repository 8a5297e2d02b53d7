# Build settings of the hot update.
set(UPDATE_ARCHIVE_IDLE_TIMEOUT_SECONDS "30" CACHE STRING "seconds without a received byte after which an archive attempt counts as failed")
