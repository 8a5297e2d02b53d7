/*
 * Encrypts and decrypts byte strings by turning them into 32-bit words, running XXTEA rounds over
 * the whole word array and turning the words back into bytes. Encrypt appends the plain length as
 * a last word before the rounds, and Decrypt checks that word afterwards to find where the padding
 * starts.
 */
#include "lua/Xxtea.h"

#include <bit>
#include <cstring>

namespace Lua::Xxtea {
namespace {
constexpr uint32_t kDelta = 0x9E3779B9u;

inline uint32_t Mx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const Key& key) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key.k[(p & 3) ^ e] ^ z));
}

inline uint32_t SwapIfBig(uint32_t w) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(w);
    return w;
}

// Bytes -> little-endian words, the last partial word padded with zero bytes.
void ToWords(const char* data, size_t size, std::vector<uint32_t>& words) {
    // Rounds up to whole words: 5 bytes take 2 words, the second with three zero bytes.
    words.assign((size + 3) / 4, 0u);
    if (size) std::memcpy(words.data(), data, size);
    for (auto& w : words) w = SwapIfBig(w);
}
}  // namespace

Key MakeKey(std::string_view key) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, key.data(), key.size() < 16 ? key.size() : 16);
    Key k{};
    for (int i = 0; i < 4; ++i) {
        // Shifts build the same words on either byte order: "abcd" gives 0x64636261.
        k.k[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                 uint32_t(bytes[4 * i + 3]) << 24;
    }
    return k;
}

void EncryptWords(uint32_t* v, size_t n, const Key& key) {
    // A word is mixed with its neighbours, so a single word has nothing to mix with, and zero
    // would divide by zero below.
    if (n < 2) return;
    const size_t last = n - 1;
    uint32_t z = v[last], y, sum = 0;
    // Short data gets more rounds: 32 for 2 words, 6 from 53 words on.
    for (size_t q = 6 + 52 / n; q > 0; --q) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < last; ++p) {
            y = v[p + 1];
            z = v[p] += Mx(sum, y, z, p, e, key);
        }
        // p now equals last, which picks the key word for this final step; its right neighbour
        // wraps round to v[0].
        y = v[0];
        z = v[last] += Mx(sum, y, z, p, e, key);
    }
}

void DecryptWords(uint32_t* v, size_t n, const Key& key) {
    if (n < 2) return;
    const size_t last = n - 1;
    uint32_t z, y = v[0];
    // Starts at the sum encryption ended with, modulo 2^32, and counts down to 0, undoing rounds
    // and words in reverse order.
    uint32_t sum = uint32_t((6 + 52 / n) * kDelta);
    while (sum != 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = last;
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, key);
        }
        z = v[last];
        y = v[0] -= Mx(sum, y, z, p, e, key);
        sum -= kDelta;
    }
}

std::string Encrypt(std::string_view plain, const Key& key) {
    if (plain.empty()) return {};
    std::vector<uint32_t> words;
    ToWords(plain.data(), plain.size(), words);
    // "hello" becomes two data words and the length 5, so 12 bytes come out.
    words.push_back(uint32_t(plain.size()));
    EncryptWords(words.data(), words.size(), key);
    std::string out(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t w = SwapIfBig(words[i]);
        std::memcpy(out.data() + 4 * i, &w, 4);
    }
    return out;
}

std::optional<size_t> Decrypt(const char* data, size_t size, const Key& key, std::vector<uint32_t>& words) {
    ToWords(data, size, words);
    const size_t n = words.size();
    if (n == 0) return size_t{0};
    DecryptWords(words.data(), n, key);
    const uint64_t len = words[n - 1];
    // The length word must fit the words before it: between 4n-7 and 4n-4 bytes.
    const int64_t lo = int64_t(4 * n) - 7, hi = int64_t(4 * n) - 4;
    // Signed arithmetic matters for n = 1, where the range is -3 to 0 and just a zero word passes.
    // For n = 3 it is 5 to 8.
    if (int64_t(len) < lo || int64_t(len) > hi) return std::nullopt;
    for (size_t i = 0; i + 1 < n; ++i) words[i] = SwapIfBig(words[i]);
    return size_t(len);
}

std::optional<std::string> Decrypt(std::string_view cipher, const Key& key) {
    std::vector<uint32_t> words;
    auto len = Decrypt(cipher.data(), cipher.size(), key, words);
    if (!len) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(words.data()), *len);
}

}  // namespace Lua::Xxtea
