#include "engine/util/Enigma.h"

namespace Framework {

namespace {

// A fixed shuffle of 0 ... 255, driven by a xorshift generator from `seed`.
constexpr Enigma::Table Rotor(uint32_t seed) {
    Enigma::Table t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    uint32_t x = seed;
    for (int i = 255; i > 0; --i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const int j = static_cast<int>(x % static_cast<uint32_t>(i + 1));
        const uint8_t swap = t[i];
        t[i] = t[j];
        t[j] = swap;
    }
    return t;
}

constexpr Enigma::Table Inverse(const Enigma::Table& rotor) {
    Enigma::Table inv{};
    for (int i = 0; i < 256; ++i) inv[rotor[i]] = static_cast<uint8_t>(i);
    return inv;
}

constexpr Enigma::Table kFirst = Rotor(0x9E3779B9u);
constexpr Enigma::Table kSecond = Rotor(0x85EBCA6Bu);
constexpr Enigma::Table kThird = Rotor(0xC2B2AE35u);

}  // namespace

const Enigma::Table Enigma::firstRotator = kFirst;
const Enigma::Table Enigma::secondRotator = kSecond;
const Enigma::Table Enigma::thirdRotator = kThird;
const Enigma::Table Enigma::firstInverseRotator = Inverse(kFirst);
const Enigma::Table Enigma::secondInverseRotator = Inverse(kSecond);
const Enigma::Table Enigma::thirdInverseRotator = Inverse(kThird);

std::vector<uint8_t>& Enigma::Encrypt(std::vector<uint8_t>& content) {
    for (auto& b : content) {
        const uint32_t p = position++;
        const uint8_t a = firstRotator[(b + p) & 0xFF];
        const uint8_t c = secondRotator[(a + (p >> 8)) & 0xFF];
        b = thirdRotator[(c + (p >> 16)) & 0xFF];
    }
    return content;
}

std::vector<uint8_t>& Enigma::Decrypt(std::vector<uint8_t>& content) {
    for (auto& b : content) {
        const uint32_t p = position++;
        const uint32_t c = thirdInverseRotator[b] - (p >> 16);
        const uint32_t a = secondInverseRotator[c & 0xFF] - (p >> 8);
        b = static_cast<uint8_t>((firstInverseRotator[a & 0xFF] - p) & 0xFF);
    }
    return content;
}

}  // namespace Framework
