#pragma once
// A small stream cipher of three byte rotors. The rotor offsets are the three low bytes of the
// stream position, so the first rotor steps with every byte, the second every 256 bytes and the
// third every 65,536 bytes. Decrypting with the start position of the encryption restores the bytes.
#include <array>
#include <cstdint>
#include <vector>

namespace Framework {

class Enigma {
public:
    using Table = std::array<uint8_t, 256>;

    explicit Enigma(uint32_t initPos) : position(initPos) {}

    // Both transform in place, advance the position by one a byte and give back the same array.
    std::vector<uint8_t>& Encrypt(std::vector<uint8_t>& content);
    std::vector<uint8_t>& Decrypt(std::vector<uint8_t>& content);

    // Unsigned, so a long stream wraps around instead of overflowing.
    uint32_t position;

    // Fixed permutations of 0 ... 255 and their inverses; changing them would make every stream
    // enciphered so far unreadable.
    static const Table firstRotator, secondRotator, thirdRotator;
    static const Table firstInverseRotator, secondInverseRotator, thirdInverseRotator;
};

}  // namespace Framework
