#include "engine/assets/Mp4Header.h"

#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/util/BigEndian.h"

namespace Engine {

namespace {

constexpr size_t kBoxHeader = 8;

struct Box {
    std::span<const uint8_t> body;
};

// The first box of `type` among the boxes that fill `bytes`. A size field that points past the end
// of its parent is an error, never a read beyond it.
std::optional<Box> FindBox(std::span<const uint8_t> bytes, const char* type, std::string& error) {
    size_t at = 0;
    while (bytes.size() - at >= kBoxHeader) {
        BigEndianReader r(bytes.subspan(at));
        uint64_t size = uint32_t(r.ReadInt32());
        auto kind = r.ReadBytes(4);
        size_t header = kBoxHeader;
        if (size == 1) {  // a 64-bit size follows the type
            if (r.remaining() < 8) break;
            size = uint64_t(r.ReadInt64());
            header += 8;
        } else if (size == 0) {  // the box runs to the end of its parent
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at) {
            error = "MP4 box size out of range";
            return std::nullopt;
        }
        if (std::memcmp(kind.data(), type, 4) == 0) return Box{bytes.subspan(at + header, size_t(size) - header)};
        at += size_t(size);
    }
    error = std::string("no MP4 box '") + type + "'";
    return std::nullopt;
}

}  // namespace

bool ReadMp4Duration(std::span<const uint8_t> bytes, double& seconds, std::string& error) {
    auto moov = FindBox(bytes, "moov", error);
    if (!moov) return false;
    auto mvhd = FindBox(moov->body, "mvhd", error);
    if (!mvhd) return false;
    try {
        BigEndianReader r(mvhd->body);
        const uint8_t version = r.ReadByte();
        r.ReadBytes(3);  // flags
        uint32_t timescale = 0;
        uint64_t duration = 0;
        if (version == 1) {
            r.ReadBytes(16);  // creation and modification times
            timescale = uint32_t(r.ReadInt32());
            duration = uint64_t(r.ReadInt64());
        } else if (version == 0) {
            r.ReadBytes(8);
            timescale = uint32_t(r.ReadInt32());
            duration = uint32_t(r.ReadInt32());
        } else {
            error = "unknown MP4 movie header version " + std::to_string(version);
            return false;
        }
        if (timescale == 0) {
            error = "MP4 movie header with a time scale of 0";
            return false;
        }
        seconds = double(duration) / double(timescale);
        return true;
    } catch (const std::out_of_range&) {
        error = "MP4 movie header cut short";
        return false;
    }
}

std::vector<uint8_t> MakeMp4Header(uint32_t timescale, uint32_t duration) {
    std::vector<uint8_t> out;
    BigEndianWriter w(out);
    auto tag = [&](const char* t) { w.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(t), 4)); };
    auto zeros = [&](int n) {
        for (int i = 0; i < n; ++i) w.WriteByte(0);
    };
    w.WriteInt32(20);
    tag("ftyp");
    tag("isom");
    w.WriteInt32(0x200);
    tag("isom");
    constexpr int32_t kMvhd = 108;  // version-0 movie header: 8 + 100
    w.WriteInt32(8 + kMvhd);
    tag("moov");
    w.WriteInt32(kMvhd);
    tag("mvhd");
    zeros(4 + 8);  // version, flags, creation and modification times
    w.WriteInt32(int32_t(timescale));
    w.WriteInt32(int32_t(duration));
    w.WriteInt32(0x00010000);  // rate 1.0
    w.WriteByte(1);            // volume 1.0
    w.WriteByte(0);
    zeros(10);
    // The unity matrix.
    for (int32_t v : {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000}) w.WriteInt32(v);
    zeros(24);
    w.WriteInt32(2);  // next track id
    return out;
}

}  // namespace Engine
