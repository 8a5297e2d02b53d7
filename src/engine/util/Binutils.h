#pragma once
// Byte helpers for debugging and for flag strings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

struct Binutils {
    // The three-column dump (offset, hex bytes, characters) with `bytesPerLine` bytes a line, each
    // line ending in "\n"; control bytes show as "·", bytes from 128 as their Latin-1 character, so
    // the text is UTF-8. A missing array gives "<null>"; fewer than one byte a line is an
    // ArgumentError.
    static std::string HexDump(const std::vector<uint8_t>& bytes, int bytesPerLine);
    static std::string HexDump(const std::optional<std::vector<uint8_t>>& bytes, int bytesPerLine);
    // The dump of the text's UTF-8 bytes.
    static std::string HexDump(std::string_view text, int bytesPerLine);

    // Ascending positions of every byte equal to 1 in the text's UTF-8 form.
    static std::vector<int32_t> BytesToIndexArray(std::string_view text);
};

}  // namespace Framework
