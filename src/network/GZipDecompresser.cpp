#include "network/GZipDecompresser.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "app/ScriptValue.h"
#include "app/ThreadJob.h"
#include "engine/core/ThreadPool.h"
#include "lua/Lua.h"
#include "network/BytesAllocator.h"

namespace HostFramework {

namespace {
// inflateEnd may only follow a successful inflateInit2, so `open` is set after that call and the
// destructor checks it.
struct InflateStream {
    z_stream z{};
    bool open = false;
    ~InflateStream() {
        if (open) inflateEnd(&z);
    }
};
}  // namespace

std::vector<uint8_t> GZipDecompresser::Inflate(std::string_view compressedData, size_t maxOutputSize) {
    if (compressedData.empty()) throw std::runtime_error("GZip input is empty");
    InflateStream s;
    // 16 + window bits: GZIP framing only, no raw deflate or zlib streams.
    if (inflateInit2(&s.z, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("GZip inflater cannot start");
    s.open = true;
    // zlib counts its input in 32 bits: a larger buffer goes in whole pieces, never cut short.
    const char* nextIn = compressedData.data();
    size_t leftIn = compressedData.size();

    Network::ByteChunk buffer = Network::BytesAllocator::Get(1024);  // back to the pool on every path
    const size_t bufferLength = static_cast<size_t>(buffer.length());
    std::vector<uint8_t> output;
    for (;;) {
        if (s.z.avail_in == 0 && leftIn > 0) {
            const size_t piece = std::min<size_t>(leftIn, std::numeric_limits<uInt>::max());
            s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(nextIn));
            s.z.avail_in = static_cast<uInt>(piece);
            nextIn += piece;
            leftIn -= piece;
        }
        s.z.next_out = buffer.data();
        s.z.avail_out = static_cast<uInt>(bufferLength);
        const int rc = inflate(&s.z, Z_NO_FLUSH);
        const size_t got = bufferLength - s.z.avail_out;
        // Checked before the output grows; it grows by doubling but never past the limit.
        if (got > maxOutputSize - output.size()) throw std::runtime_error("GZip output exceeds the size limit");
        const size_t need = output.size() + got;
        if (need > output.capacity()) output.reserve(std::min(maxOutputSize, std::max(need, 2 * output.capacity())));
        output.insert(output.end(), buffer.data(), buffer.data() + got);
        if (rc == Z_STREAM_END) {
            if (s.z.avail_in == 0 && leftIn == 0) break;
            // More bytes after a member: the next member, which must be GZIP too, so trailing
            // garbage fails as invalid data instead of passing unread.
            if (inflateReset(&s.z) != Z_OK) throw std::runtime_error("GZip inflater cannot restart");
            continue;
        }
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR && got > 0) continue;
        if (rc == Z_BUF_ERROR) throw std::runtime_error("GZip data is truncated");
        throw std::runtime_error(std::string("GZip data is invalid: ") + (s.z.msg ? s.z.msg : "unknown error"));
    }
    buffer.Dispose();
    return output;
}

std::shared_ptr<ThreadJob> GZipDecompresser::DecompressAsync(std::string compressedData) {
    auto job = std::make_shared<ThreadJob>(0, std::thread::id{});
    // The work item shares the job, so the handle may be dropped while it runs.
    Engine::ThreadPool::Shared().Enqueue([data = std::move(compressedData), job]() {
        // Exceptions are caught inside the work item, so a failed Inflate reaches the job's holder
        // through SetError.
        std::vector<uint8_t> result;
        try {
            result = Inflate(data);
        } catch (const std::exception& e) {
            job->SetError(e.what());
            return;
        }
        job->SetResult(Lua::Bytes(std::move(result)));
    });
    return job;
}

static Lua::Registration reg([] {
    // The job's result reaches the scripts as a byte string.
    ScriptValue::Register<Lua::Bytes>([](lua_State*, const Lua::Bytes& bytes) { return Lua::Value(bytes); });
    Lua::Class<GZipDecompresser>("HostFramework.GZipDecompresser")
        .Static("GetInstance", [] { return GZipDecompresser::GetInstance(); })
        .StaticProperty("instance", [] { return GZipDecompresser::instance(); })
        .Static("DecompressAsync", [](std::string compressedData) { return GZipDecompresser::DecompressAsync(std::move(compressedData)); });
});

}  // namespace HostFramework
