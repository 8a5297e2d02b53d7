/*
 * Turns the time since the last restart into milliseconds, held between 0 and the largest int32_t.
 */
#include "platform/FunnelClock.h"

#include <limits>

namespace HostFramework {

int32_t FunnelClock::ElapsedMs() const {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now_() - start_).count();
    if (ns <= 0) return 0;
    // Rounds up: 1 ns gives 1 ms, 1000000 ns gives 1 and 1000001 ns gives 2.
    long long ms = (ns + 999999) / 1000000;
    return ms > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(ms);
}

}  // namespace HostFramework
