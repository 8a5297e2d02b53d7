#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/util/BigEndian.h"

namespace {

TEST(BigEndianTest, WritesMostSignificantByteFirst) {
    std::vector<uint8_t> out{0xAA};  // appends after what is there
    Engine::BigEndianWriter w(out);
    w.WriteInt32(0x01020304);
    // Two's complement: -2 is 0xFFFFFFFE, so the sign shows in the first byte.
    w.WriteInt32(-2);
    w.WriteInt64(0x0102030405060708LL);
    w.WriteByte(0x7F);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xAA, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 0x7F}));

    uint8_t raw[4];
    Engine::BigEndian::PutInt32(raw, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(raw[0], 0x80);
    EXPECT_EQ(Engine::BigEndian::GetInt32(raw), std::numeric_limits<int32_t>::min());
}

TEST(BigEndianTest, ReadsBackWhatWasWrittenAndNoFurther) {
    std::vector<uint8_t> out;
    Engine::BigEndianWriter w(out);
    for (int64_t v : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        w.WriteInt64(v);
    w.WriteInt32(-123456);
    w.WriteBytes(std::vector<uint8_t>{9, 8});

    Engine::BigEndianReader r(out);
    EXPECT_EQ(r.ReadInt64(), 0);
    EXPECT_EQ(r.ReadInt64(), -1);
    EXPECT_EQ(r.ReadInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(r.ReadInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(r.ReadInt32(), -123456);
    EXPECT_EQ(r.remaining(), 2u);
    // Of 38 bytes written (4 * 8 + 4 + 2), 36 are read; the 2 left are too few for an int32.
    EXPECT_THROW(r.ReadInt32(), std::out_of_range);
    EXPECT_EQ(r.position(), out.size() - 2);  // a refused read takes nothing
    EXPECT_EQ(r.ReadByte(), 9);
    EXPECT_EQ(r.ReadByte(), 8);
    EXPECT_THROW(r.ReadByte(), std::out_of_range);
}

}  // namespace
