#pragma once
// Inflates a GZIP buffer on the process thread pool, reading through one pooled 1,024-byte chunk.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Singleton.h"

namespace HostFramework {

// The singleton instance holds no state; the scripts reach the class through it.
class GZipDecompresser : public Singleton<GZipDecompresser> {
    ENGINE_TYPE_NAME("HostFramework.GZipDecompresser")
public:
    using ResultHook = std::function<void(std::vector<uint8_t> inflated)>;
    using ErrorHook = std::function<void(const std::string& error)>;

    // Queues the work on Engine::ThreadPool::Shared() and returns at once. Exactly one of the hooks
    // runs, on the pool thread.
    static void DecompressAsync(std::string compressedData, ResultHook onResult, ErrorHook onError);

    // The work item: all inflated bytes, or std::runtime_error when the input is empty, not GZIP,
    // corrupt or truncated.
    static std::vector<uint8_t> Inflate(std::string_view compressedData);
};

}  // namespace HostFramework
