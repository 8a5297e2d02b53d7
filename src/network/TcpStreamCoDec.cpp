#include "network/TcpStreamCoDec.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Object.h"
#include "network/BytesAllocator.h"
#include "network/NetSettings.h"

namespace Network {

namespace {
// Assembled byte by byte, so neither host byte order nor alignment matters; the version fields
// start at odd offsets such as 21. The bytes are widened to unsigned first because a top byte of
// 0x80 or more would otherwise shift into the sign bit of an int.
int32_t ReadInt32BE(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}
void WriteInt32BE(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = uint8_t(u >> 24);
    p[1] = uint8_t(u >> 16);
    p[2] = uint8_t(u >> 8);
    p[3] = uint8_t(u);
}

// Offsets within the body.
enum : int32_t {
    kUserID = 0,
    kMsgID = 4,
    kRoomID = 8,
    kRequestID = 12,
    kSequence = 16,
    kFlag = 20,
    kApkVersion = 21,
    kResVersion = 25,
    kDataVersion = 29,
    kSessionIdLength = 33,
};
// The session id length must stay the last header byte, since FrameHeader::SessionIdLength reads
// it at Size - 1.
static_assert(kSessionIdLength + 1 == FrameHeader::Size);
}  // namespace

void FrameHeader::Write(uint8_t* body) const {
    WriteInt32BE(body + kUserID, userID);
    WriteInt32BE(body + kMsgID, msgID);
    WriteInt32BE(body + kRoomID, roomID);
    WriteInt32BE(body + kRequestID, requestID);
    WriteInt32BE(body + kSequence, sequence);
    body[kFlag] = flag;
    WriteInt32BE(body + kApkVersion, apkVersion);
    WriteInt32BE(body + kResVersion, resVersion);
    WriteInt32BE(body + kDataVersion, dataVersion);
    body[kSessionIdLength] = sessionIdLength;
}

FrameHeader FrameHeader::Read(const uint8_t* body) {
    FrameHeader h;
    h.userID = ReadInt32BE(body + kUserID);
    h.msgID = ReadInt32BE(body + kMsgID);
    h.roomID = ReadInt32BE(body + kRoomID);
    h.requestID = ReadInt32BE(body + kRequestID);
    h.sequence = ReadInt32BE(body + kSequence);
    h.flag = body[kFlag];
    h.apkVersion = ReadInt32BE(body + kApkVersion);
    h.resVersion = ReadInt32BE(body + kResVersion);
    h.dataVersion = ReadInt32BE(body + kDataVersion);
    h.sessionIdLength = body[kSessionIdLength];
    return h;
}

ByteChunk TcpStreamCoDec::Encode(FrameHeader header, std::string_view sessionID, std::string_view payload) {
    // Summed in 64 bits so the limit check sees the true total. A 10-byte session id and a
    // 100-byte payload give 4 + 34 + 10 + 100 = 148.
    const int64_t size = msgLengthSize + FrameHeader::Size + static_cast<int64_t>(sessionID.size()) +
                         static_cast<int64_t>(payload.size());
    if (size > INT32_MAX) throw Engine::ArgumentError("frame too large");
    header.sessionIdLength = static_cast<uint8_t>(sessionID.size());
    ByteChunk frame = BytesAllocator::Get(static_cast<int32_t>(size));
    uint8_t* p = frame.data();
    // The length field does not count itself: a 148-byte frame carries 144.
    WriteInt32BE(p, static_cast<int32_t>(size - msgLengthSize));
    header.Write(p + msgLengthSize);
    p += msgLengthSize + FrameHeader::Size;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!sessionID.empty()) std::memcpy(p, sessionID.data(), sessionID.size());
    if (!payload.empty()) std::memcpy(p + sessionID.size(), payload.data(), payload.size());
    return frame;
}

TcpStreamCoDec::TcpStreamCoDec(int64_t maxFrameSize)
    : _maxFrameSize(maxFrameSize), _splitBuff(BytesAllocator::Get(1024)) {}

TcpStreamCoDec::TcpStreamCoDec() : TcpStreamCoDec(NetSettings::MaxFrameSize) {}

bool TcpStreamCoDec::Decode(const uint8_t* data, int32_t length) {
    if (_broken) return false;
    if (length <= 0) return true;
    int64_t need = static_cast<int64_t>(_curSplitPos) + length;
    if (need > _splitBuff.length()) {
        // At least doubling keeps repeated small appends from copying the buffer each time. With
        // 1000 bytes held in a 1024-byte buffer, 100 more need 1100 and it grows to 2048.
        int64_t grown = std::max<int64_t>(need, 2 * static_cast<int64_t>(_splitBuff.length()));
        ByteChunk bigger = BytesAllocator::Get(static_cast<int32_t>(grown));
        std::memcpy(bigger.data(), _splitBuff.data(), static_cast<size_t>(_curSplitPos));
        _splitBuff = std::move(bigger);  // the old buffer goes back to the pool
    }
    std::memcpy(_splitBuff.data() + _curSplitPos, data, static_cast<size_t>(length));
    _curSplitPos += length;

    // Taken only after any growth, which replaces the buffer.
    uint8_t* buff = _splitBuff.data();
    int32_t start = 0;
    while (_curSplitPos - start >= msgLengthSize) {
        int32_t bodyLength = ReadInt32BE(buff + start);
        // Checked as soon as the length field is in, so a bad length never makes the buffer grow.
        if (bodyLength < BodyHeaderSize || static_cast<int64_t>(bodyLength) + msgLengthSize > _maxFrameSize) {
            _broken = true;
            break;
        }
        // The body has not fully arrived; its length field stays buffered too and is read again on
        // the next call.
        if (static_cast<int64_t>(bodyLength) + msgLengthSize > _curSplitPos - start) break;
        const uint8_t* body = buff + start + msgLengthSize;
        if (BodyHeaderSize + FrameHeader::SessionIdLength(body) > bodyLength) {  // session id runs past the frame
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
        // The unfinished tail moves to the front: with 100 bytes held and one 38-byte frame cut,
        // the remaining 62 move to offset 0.
        MemMove(buff, start, 0, _curSplitPos - start);
        _curSplitPos -= start;
    }
    return true;
}

bool TcpStreamCoDec::GetReceivedObject(ByteChunk& body) {
    if (_recvHead == _recvMsg.size()) return false;
    body = std::move(_recvMsg[_recvHead++]);
    // Taken frames leave the front once they are half the list, so a holder that takes fewer than
    // arrive does not grow it without bound.
    if (_recvHead * 2 > _recvMsg.size()) {
        _recvMsg.erase(_recvMsg.begin(), _recvMsg.begin() + std::ptrdiff_t(_recvHead));
        _recvHead = 0;
    }
    return true;
}

void TcpStreamCoDec::MemMove(uint8_t* buff, int32_t sourceIndex, int32_t destIndex, int32_t len) {
    // Source and destination may overlap, hence memmove rather than memcpy.
    if (len > 0) std::memmove(buff + destIndex, buff + sourceIndex, static_cast<size_t>(len));
}

}  // namespace Network
