#pragma once
// Inflates a GZIP buffer on the process thread pool, reading through one pooled 1,024-byte chunk.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Singleton.h"
#include "network/NetSettings.h"

namespace HostFramework {

class ThreadJob;

// The singleton instance holds no state; the scripts reach the class through it.
class GZipDecompresser : public Singleton<GZipDecompresser> {
    ENGINE_TYPE_NAME("HostFramework.GZipDecompresser")
public:
    // Queues the work on Engine::ThreadPool::Shared() and answers at once with the job, which the
    // pool thread finishes: SetResult with the inflated bytes (a Lua::Bytes), or SetError. The job
    // has id 0 and no thread of its own, and is not one of ThreadManager's jobs.
    static std::shared_ptr<ThreadJob> DecompressAsync(std::string compressedData);

    // The work item: the inflated bytes of every GZIP member, one after the other, or
    // std::runtime_error when the input is empty, not GZIP, corrupt or truncated, has bytes after
    // a member that are not another member, or would inflate to more than maxOutputSize bytes in all.
    static std::vector<uint8_t> Inflate(std::string_view compressedData,
                                        size_t maxOutputSize = size_t(Network::NetSettings::MaxGZipOutputSize));
};

}  // namespace HostFramework
