#include "network/TcpStreamCoDec.h"

#include <algorithm>
#include <cstring>

#include "network/BytesAllocator.h"
#include "network/NetSettings.h"

namespace Network {

namespace {
int32_t ReadInt32BE(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}
}  // namespace

TcpStreamCoDec::TcpStreamCoDec(int64_t maxFrameSize)
    : _maxFrameSize(maxFrameSize), _splitBuff(BytesAllocator::Get(1024)) {}

TcpStreamCoDec::TcpStreamCoDec() : TcpStreamCoDec(NetSettings::MaxFrameSize) {}

bool TcpStreamCoDec::Decode(const uint8_t* data, int32_t length) {
    if (_broken) return false;
    if (length <= 0) return true;
    int64_t need = static_cast<int64_t>(_curSplitPos) + length;
    if (need > _splitBuff.length()) {
        int64_t grown = std::max<int64_t>(need, 2 * static_cast<int64_t>(_splitBuff.length()));
        ByteChunk bigger = BytesAllocator::Get(static_cast<int32_t>(grown));
        std::memcpy(bigger.data(), _splitBuff.data(), static_cast<size_t>(_curSplitPos));
        _splitBuff = std::move(bigger);  // the old buffer goes back to the pool
    }
    std::memcpy(_splitBuff.data() + _curSplitPos, data, static_cast<size_t>(length));
    _curSplitPos += length;

    uint8_t* buff = _splitBuff.data();
    int32_t start = 0;
    while (_curSplitPos - start >= msgLengthSize) {
        int32_t bodyLength = ReadInt32BE(buff + start);
        // Checked as soon as the length field is in, so a bad length never makes the buffer grow.
        if (bodyLength < BodyHeaderSize || static_cast<int64_t>(bodyLength) + msgLengthSize > _maxFrameSize) {
            _broken = true;
            break;
        }
        if (static_cast<int64_t>(bodyLength) + msgLengthSize > _curSplitPos - start) break;
        const uint8_t* body = buff + start + msgLengthSize;
        if (BodyHeaderSize + body[BodyHeaderSize - 1] > bodyLength) {  // session id runs past the frame
            _broken = true;
            break;
        }
        ByteChunk frame = BytesAllocator::Get(bodyLength);
        std::memcpy(frame.data(), body, static_cast<size_t>(bodyLength));
        _recvMsg.push_back(std::move(frame));
        start += msgLengthSize + bodyLength;
    }
    if (_broken) {
        _curSplitPos = 0;
        return false;
    }
    // One move for all the frames cut in this call.
    if (start > 0) {
        MemMove(buff, start, 0, _curSplitPos - start);
        _curSplitPos -= start;
    }
    return true;
}

bool TcpStreamCoDec::GetReceivedObject(ByteChunk& body) {
    if (_recvMsg.empty()) return false;
    body = std::move(_recvMsg.front());
    _recvMsg.pop_front();
    return true;
}

void TcpStreamCoDec::MemMove(uint8_t* buff, int32_t sourceIndex, int32_t destIndex, int32_t len) {
    if (len > 0) std::memmove(buff + destIndex, buff + sourceIndex, static_cast<size_t>(len));
}

}  // namespace Network
