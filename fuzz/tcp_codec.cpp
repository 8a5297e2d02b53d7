// The game server's byte stream into the frame codec, cut into pieces as a socket might deliver it.
#include "FuzzSupport.h"
#include "network/BytesAllocator.h"
#include "network/NetSettings.h"
#include "network/TcpStreamCoDec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the piece size (1..256), so frames straddle reads in every way.
    const size_t piece = size_t(data[0]) + 1;
    ++data, --size;
    Network::TcpStreamCoDec codec(Network::NetSettings::MaxFrameSize);
    bool ok = true;
    for (size_t at = 0; ok && at < size; at += piece) {
        size_t n = std::min(piece, size - at);
        ok = codec.Decode(data + at, static_cast<int32_t>(n));
        Network::ByteChunk body;
        while (codec.GetReceivedObject(body)) {
            if (body.length() < Network::TcpStreamCoDec::BodyHeaderSize) Fuzz::Fail("body shorter than its header");
            if (body.length() < Network::TcpStreamCoDec::BodyHeaderSize + body.data()[33])
                Fuzz::Fail("session id beyond the body");
            body.Dispose();
        }
    }
    if (!ok && !codec.broken()) Fuzz::Fail("a refused stream is not marked broken");
    return 0;
}
