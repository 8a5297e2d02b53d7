#pragma once
// Big-endian integers in byte arrays, and a writer and a reader of big-endian binary data.
#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

namespace BigEndian {

void PutInt32(uint8_t* at, int32_t value);
int32_t GetInt32(const uint8_t* at);

}  // namespace BigEndian

// Appends to a byte array it does not own.
class BigEndianWriter {
public:
    explicit BigEndianWriter(std::vector<uint8_t>& out) : out_(out) {}

    void WriteByte(uint8_t value) { out_.push_back(value); }
    void WriteBytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);

    std::vector<uint8_t>& buffer() { return out_; }

private:
    std::vector<uint8_t>& out_;
};

// Reads from bytes it does not own; reading past the end throws std::out_of_range.
class BigEndianReader {
public:
    explicit BigEndianReader(std::span<const uint8_t> in) : in_(in) {}

    uint8_t ReadByte();
    int32_t ReadInt32();
    int64_t ReadInt64();
    std::span<const uint8_t> ReadBytes(size_t count);

    size_t position() const { return pos_; }
    size_t remaining() const { return in_.size() - pos_; }

private:
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
};

}  // namespace Engine
