#pragma once
// The boot funnel's clock: whole milliseconds, rounded up, since the last restart. Monotonic, so a
// change of the wall clock during the boot cannot make a stage jump or go negative.
#include <chrono>
#include <cstdint>
#include <functional>

namespace HostFramework {

class FunnelClock {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    explicit FunnelClock(Now now = {}) : now_(now ? std::move(now) : Now(&Clock::now)) { Reset(); }

    void Reset() { start_ = now_(); }
    int32_t ElapsedMs() const;

private:
    Now now_;
    Clock::time_point start_;
};

}  // namespace HostFramework
