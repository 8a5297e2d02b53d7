#pragma once
// The frame layout, both directions: a 4-byte length field, then the body (a fixed header, the
// session id, the payload). The codec writes frames and cuts the game server's byte stream into
// frame bodies.
#include <cstdint>
#include <string_view>
#include <vector>

#include "network/ByteChunk.h"

namespace Network {

// The fixed part of a frame body; integers are signed 32-bit big-endian.
struct FrameHeader {
    static constexpr int32_t Size = 34;  // five ids, flag, three versions and the session id length
    int32_t userID = 0, msgID = 0, roomID = 0, requestID = 0, sequence = 0;
    uint8_t flag = 0;
    int32_t apkVersion = 0, resVersion = 0, dataVersion = 0;
    uint8_t sessionIdLength = 0;

    void Write(uint8_t* body) const;
    static FrameHeader Read(const uint8_t* body);
    static uint8_t SessionIdLength(const uint8_t* body) { return body[Size - 1]; }
};

class TcpStreamCoDec {
public:
    static constexpr int32_t msgLengthSize = 4;
    static constexpr int32_t BodyHeaderSize = FrameHeader::Size;

    // One whole frame in a pooled chunk; the header's session id length is taken from sessionID,
    // which must fit in a byte. Frames larger than int32 are refused with Engine::ArgumentError.
    static ByteChunk Encode(FrameHeader header, std::string_view sessionID, std::string_view payload);

    // maxFrameSize bounds a whole frame, length field included.
    explicit TcpStreamCoDec(int64_t maxFrameSize);
    TcpStreamCoDec();

    // Appends received bytes and cuts every complete frame. Returns false once the stream holds a
    // length field that no valid frame can have (negative, shorter than the header or its session
    // id, longer than the maximum frame size); nothing further is cut or buffered after that.
    bool Decode(const uint8_t* data, int32_t length);
    bool Decode(const ByteChunk& recvBuffer) { return Decode(recvBuffer.data(), recvBuffer.length()); }

    // The next cut frame body, or false when there is none.
    bool GetReceivedObject(ByteChunk& body);

    static void MemMove(uint8_t* buff, int32_t sourceIndex, int32_t destIndex, int32_t len);

    int32_t splitBufferLength() const { return _splitBuff.length(); }
    bool broken() const { return _broken; }

private:
    int64_t _maxFrameSize;
    ByteChunk _splitBuff;
    int32_t _curSplitPos = 0;
    // Cut frames not yet taken, from _recvHead on; emptied (capacity kept) once all are taken, so
    // steady traffic allocates nothing here.
    std::vector<ByteChunk> _recvMsg;
    size_t _recvHead = 0;
    bool _broken = false;
};

}  // namespace Network
