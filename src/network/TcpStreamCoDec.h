#pragma once
// Cuts the game server's byte stream into frame bodies (the bytes after each 4-byte length field).
#include <cstdint>
#include <deque>

#include "network/ByteChunk.h"

namespace Network {

class TcpStreamCoDec {
public:
    static constexpr int32_t msgLengthSize = 4;
    // Fixed part of a frame body: five ids, flag, three versions and the session id length.
    static constexpr int32_t BodyHeaderSize = 34;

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
    std::deque<ByteChunk> _recvMsg;
    bool _broken = false;
};

}  // namespace Network
