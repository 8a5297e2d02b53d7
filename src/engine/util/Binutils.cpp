#include "engine/util/Binutils.h"

#include "engine/util/Errors.h"

namespace Framework {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr int kOffsetDigits = 8;
constexpr int kFirstHexColumn = 11;

void PadTo(std::string& line, size_t column) {
    if (line.size() < column) line.append(column - line.size(), ' ');
}

void AppendCharacter(std::string& out, uint8_t b) {
    if (b < 32) {
        out += "\u00B7";
    } else if (b < 128) {
        out += static_cast<char>(b);
    } else {
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
    }
}

std::string Dump(const uint8_t* bytes, size_t length, int bytesPerLine) {
    if (bytesPerLine < 1)
        throw Engine::ArgumentError("HexDump needs at least one byte a line, not " + std::to_string(bytesPerLine));
    const size_t n = static_cast<size_t>(bytesPerLine);
    const size_t firstCharColumn = kFirstHexColumn + 3 * n + (n - 1) / 8 + 2;
    std::string out;
    for (size_t start = 0; start < length; start += n) {
        std::string line;
        for (int d = kOffsetDigits - 1; d >= 0; --d) line += kHex[(start >> (4 * d)) & 0xF];
        for (size_t j = 0; j < n; ++j) {
            PadTo(line, kFirstHexColumn + 3 * j + j / 8);
            if (start + j < length) {
                const uint8_t b = bytes[start + j];
                line += kHex[b >> 4];
                line += kHex[b & 0xF];
                line += ' ';
            } else {
                line += "   ";
            }
        }
        PadTo(line, firstCharColumn);
        for (size_t j = 0; j < n; ++j) {
            if (start + j < length) AppendCharacter(line, bytes[start + j]);
            else line += ' ';
        }
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace

std::string Binutils::HexDump(const std::vector<uint8_t>& bytes, int bytesPerLine) {
    return Dump(bytes.data(), bytes.size(), bytesPerLine);
}

std::string Binutils::HexDump(const std::optional<std::vector<uint8_t>>& bytes, int bytesPerLine) {
    if (!bytes) return "<null>";
    return HexDump(*bytes, bytesPerLine);
}

std::string Binutils::HexDump(std::string_view text, int bytesPerLine) {
    return Dump(reinterpret_cast<const uint8_t*>(text.data()), text.size(), bytesPerLine);
}

std::vector<int32_t> Binutils::BytesToIndexArray(std::string_view text) {
    std::vector<int32_t> positions;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\x01') positions.push_back(static_cast<int32_t>(i));
    return positions;
}

}  // namespace Framework
