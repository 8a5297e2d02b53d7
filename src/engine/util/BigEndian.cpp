#include "engine/util/BigEndian.h"

#include <stdexcept>
#include <string>

namespace Engine {

void BigEndian::PutInt32(uint8_t* at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

int32_t BigEndian::GetInt32(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
                                static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]));
}

void BigEndianWriter::WriteInt32(int32_t value) {
    uint8_t b[4];
    BigEndian::PutInt32(b, value);
    WriteBytes(b);
}

void BigEndianWriter::WriteInt64(int64_t value) {
    const auto v = static_cast<uint64_t>(value);
    WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(v >> 32)));
    WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

std::span<const uint8_t> BigEndianReader::ReadBytes(size_t count) {
    if (count > remaining())
        throw std::out_of_range("read of " + std::to_string(count) + " bytes with " + std::to_string(remaining()) + " left");
    auto bytes = in_.subspan(pos_, count);
    pos_ += count;
    return bytes;
}

uint8_t BigEndianReader::ReadByte() { return ReadBytes(1)[0]; }

int32_t BigEndianReader::ReadInt32() { return BigEndian::GetInt32(ReadBytes(4).data()); }

int64_t BigEndianReader::ReadInt64() {
    const auto high = static_cast<uint64_t>(static_cast<uint32_t>(ReadInt32()));
    const auto low = static_cast<uint64_t>(static_cast<uint32_t>(ReadInt32()));
    return static_cast<int64_t>(high << 32 | low);
}

}  // namespace Engine
