#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/util/Binutils.h"

using Framework::Binutils;

namespace {

// Characters, not bytes: the dump is UTF-8.
size_t Width(const std::string& line) {
    size_t n = 0;
    // Skips continuation bytes, whose top bits are 10: é is C3 A9 and counts once.
    for (unsigned char c : line) n += (c & 0xC0) != 0x80;
    return n;
}

std::vector<std::string> Lines(const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(BinutilsTest, HexDumpOfText) {
    EXPECT_EQ(Binutils::HexDump("Hello\nWorld", 8),
              "00000000   48 65 6C 6C 6F 0A 57 6F   Hello\u00B7Wo\n"
              "00000008   72 6C 64                  rld     \n");
}

TEST(BinutilsTest, HexDumpLinesKeepTheirWidth) {
    std::vector<uint8_t> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i);
    bytes[19] = 0xE9;
    const std::string dump = Binutils::HexDump(bytes, 16);
    const auto lines = Lines(dump);
    ASSERT_EQ(lines.size(), 2u);
    // 11 + 3 * 16 + 1 + 2 columns before the 16 characters
    EXPECT_EQ(Width(lines[0]), 78u);
    EXPECT_EQ(Width(lines[1]), 78u);
    // 36 is 11 columns of offset, 8 * 3 of hex and the extra space after the eighth byte.
    EXPECT_EQ(lines[0].substr(0, 36), "00000000   41 42 43 44 45 46 47 48  ");
    EXPECT_EQ(lines[0].substr(36, 24), "49 4A 4B 4C 4D 4E 4F 50 ");
    // Offset and four bytes fill 22 columns; padding to 62 puts the text where a full line has it.
    EXPECT_EQ(lines[1], "00000010   51 52 53 E9" + std::string(62 - 22, ' ') + "QRS\u00E9" + std::string(12, ' '));
}

TEST(BinutilsTest, HexDumpRefusals) {
    EXPECT_EQ(Binutils::HexDump(std::optional<std::vector<uint8_t>>{}, 16), "<null>");
    EXPECT_EQ(Binutils::HexDump(std::vector<uint8_t>{}, 16), "");
    EXPECT_THROW(Binutils::HexDump("abc", 0), Engine::ArgumentError);
    EXPECT_EQ(Binutils::HexDump("a", 1), "00000000   61   a\n");
}

TEST(BinutilsTest, BytesToIndexArrayCountsTheByteOne) {
    // The literal is split because \x01a and \x010 would each be read as one longer escape.
    EXPECT_EQ(Binutils::BytesToIndexArray(std::string("\x01" "a\x01\x01" "0\x02", 6)), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(Binutils::BytesToIndexArray("\u00E9\x01"), (std::vector<int32_t>{2}));  // UTF-8 positions
    EXPECT_TRUE(Binutils::BytesToIndexArray("1010").empty());
}

}  // namespace
