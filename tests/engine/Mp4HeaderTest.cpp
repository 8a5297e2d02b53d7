// The movie length read from an MP4 header, against well-formed and hostile box layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetMakers.h"
#include "engine/assets/Mp4Header.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/Log.h"
#include "engine/util/BigEndian.h"

using namespace Engine;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a box from a 4-byte big-endian size, the 4-byte type and the body. The size counts its
// own 8 header bytes, so 3 bytes of body give 11. A sizeField of 0 or more is written as it
// stands, to forge a size; the default is negative because 0 and 1 have meanings of their own.
Bytes BoxOf(const char* type, const Bytes& body, int64_t sizeField = -1) {
    Bytes out;
    BigEndianWriter w(out);
    w.WriteInt32(int32_t(sizeField >= 0 ? sizeField : int64_t(body.size() + 8)));
    w.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(type), 4));
    w.WriteBytes(body);
    return out;
}

// A version-1 movie header: 64-bit times and duration.
Bytes MvhdV1(uint32_t timescale, uint64_t duration) {
    Bytes body;
    BigEndianWriter w(body);
    w.WriteByte(1);
    // Three flag bytes after the version, then two 8-byte times.
    for (int i = 0; i < 3 + 16; ++i) w.WriteByte(0);
    w.WriteInt32(int32_t(timescale));
    w.WriteInt64(int64_t(duration));
    for (int i = 0; i < 80; ++i) w.WriteByte(0);
    return BoxOf("mvhd", body);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(Mp4HeaderTest, ReadsTheMovieLengthOrRefusesTheLayout) {
    const Bytes made = MakeMp4Header(1000, 4250);
    const Bytes ftyp = BoxOf("ftyp", Bytes(12, 'x'));
    Bytes shortMvhd = BoxOf("mvhd", Bytes{0, 0, 0, 0, 0, 0});
    Bytes badVersion = MvhdV1(1000, 1);
    // The box header takes bytes 0 to 7, so byte 8 is the version.
    badVersion[8] = 2;
    Bytes zeroScale = MakeMp4Header(0, 5);
    // Good cases expect duration over time scale, such as 1800 / 600 = 3. A size field of 0 lets
    // the box run to the end of the data, and 1 moves the real size into the next 8 bytes: here
    // 0x7fffffff, far more than there is.
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        double seconds;
    } cases[] = {
        {"generated version 0", made, true, 4.25},
        {"version 1 after a free box", Cat({ftyp, BoxOf("free", Bytes(3, 0)), BoxOf("moov", MvhdV1(600, 1800))}), true, 3.0},
        {"moov running to the end (size 0)", Cat({ftyp, BoxOf("moov", MvhdV1(10, 25), 0)}), true, 2.5},
        {"empty", {}, false, 0},
        {"no moov", ftyp, false, 0},
        {"moov without mvhd", Cat({ftyp, BoxOf("moov", BoxOf("trak", {}))}), false, 0},
        {"box size past the end", Cat({ftyp, BoxOf("moov", MvhdV1(10, 25), 4096)}), false, 0},
        {"box size below its header", Cat({BoxOf("ftyp", {}, 4), BoxOf("moov", MvhdV1(10, 25))}), false, 0},
        {"64-bit size past the end", Cat({BoxOf("moov", Bytes{0, 0, 0, 0, 0x7f, 0xff, 0xff, 0xff, 0, 0, 0, 0}, 1)}), false, 0},
        {"mvhd cut short", Cat({ftyp, BoxOf("moov", shortMvhd)}), false, 0},
        {"unknown mvhd version", Cat({ftyp, BoxOf("moov", badVersion)}), false, 0},
        {"time scale 0", zeroScale, false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so a reader that reports success without setting seconds fails.
        double seconds = -1;
        std::string error;
        EXPECT_EQ(ReadMp4Duration(c.bytes, seconds, error), c.ok) << error;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(seconds, c.seconds);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(Mp4HeaderTest, AVideoEntryTakesItsLengthFromTheHeaderAndLoadsWithoutOne) {
    LogCapture log;
    std::string error;
    const Bytes made = MakeMp4Header(90000, 90000 * 3);
    // The iterator range keeps the zero bytes of the header; a C string would end at the first.
    auto withHeader = MakeAssets("Res/intro.mp4", AssetKind::Video, std::string(made.begin(), made.end()), error);
    ASSERT_EQ(withHeader.size(), 1u) << error;
    EXPECT_DOUBLE_EQ(static_cast<VideoClip&>(*withHeader[0]).length(), 3.0);

    // An unreadable header costs only the length: the clip is still made, with length 0, and the
    // log names its path.
    auto without = MakeAssets("Res/raw.mp4", AssetKind::Video, "not a movie", error);
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(static_cast<VideoClip&>(*without[0]).length(), 0.0);
    EXPECT_TRUE(log.Contains("Res/raw.mp4"));
}
