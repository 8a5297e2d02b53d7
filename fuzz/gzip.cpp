// Bytes from outside into the gzip inflater: as they come (anything may be refused, nothing may grow
// past the limit), and packed into a real stream first (it gives back exactly what was packed, and
// fails one byte under its size), also cut into two members (they give back the whole, and a byte
// after them is refused).
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "network/BytesAllocator.h"
#include "network/GZipDecompresser.h"

namespace {

// Small, so bombs reach it quickly.
constexpr size_t kLimit = size_t(1) << 20;

std::string Pack(std::string_view text, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) Fuzz::Fail("deflateInit2");
    std::string out(deflateBound(&z, uLong(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) Fuzz::Fail("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > kLimit) return 0;
    const uint8_t mode = data[0];
    const std::string_view input = Fuzz::View(data + 1, size - 1);
    const int32_t handedOut = Network::BytesAllocator::HandedOutCount();
    if (mode & 1) {
        const std::string packed = Pack(input, (mode >> 1) % 10);
        auto out = HostFramework::GZipDecompresser::Inflate(packed, input.size());
        if (std::string_view(reinterpret_cast<const char*>(out.data()), out.size()) != input)
            Fuzz::Fail("a packed stream did not inflate to what was packed");
        if (!input.empty()) {
            bool refused = false;
            try {
                HostFramework::GZipDecompresser::Inflate(packed, input.size() - 1);
            } catch (const std::runtime_error&) {
                refused = true;
            }
            if (!refused) Fuzz::Fail("a stream one byte over its limit was inflated");
        }
        const size_t cut = input.size() * ((mode >> 5) & 7) / 8;
        const std::string members = Pack(input.substr(0, cut), 6) + Pack(input.substr(cut), 1);
        out = HostFramework::GZipDecompresser::Inflate(members, input.size());
        if (std::string_view(reinterpret_cast<const char*>(out.data()), out.size()) != input)
            Fuzz::Fail("two members did not inflate to what was packed");
        bool refused = false;
        try {
            HostFramework::GZipDecompresser::Inflate(members + static_cast<char>(mode), input.size());
        } catch (const std::runtime_error&) {
            refused = true;
        }
        if (!refused) Fuzz::Fail("a byte after the last member was taken");
    } else {
        try {
            auto out = HostFramework::GZipDecompresser::Inflate(input, kLimit);
            if (out.size() > kLimit) Fuzz::Fail("output past the limit");
        } catch (const std::runtime_error&) {
            // Refused input is the expected answer to most of what a fuzzer writes.
        }
    }
    if (Network::BytesAllocator::HandedOutCount() != handedOut) Fuzz::Fail("the read chunk was not given back");
    return 0;
}
