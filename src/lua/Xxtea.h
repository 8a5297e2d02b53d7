#pragma once
// XXTEA block cipher over 32-bit little-endian words, as used for protected script chunks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lua::Xxtea {

// The key's bytes cut or padded with zero bytes to 16 bytes, as four little-endian words.
struct Key {
    uint32_t k[4];
};
Key MakeKey(std::string_view key);

// In-place rounds over n words (nothing happens for fewer than two words).
void EncryptWords(uint32_t* v, size_t n, const Key& key);
void DecryptWords(uint32_t* v, size_t n, const Key& key);

// Plain bytes -> ciphertext whose last word carries the plain length. Empty input gives empty output.
std::string Encrypt(std::string_view plain, const Key& key);

// Decrypts into `words` (reused buffer) and returns the plain length, or nothing when the length
// word is out of range (wrong key or damaged data). The plain bytes start at words.data().
std::optional<size_t> Decrypt(const char* data, size_t size, const Key& key, std::vector<uint32_t>& words);

// Convenience form that copies the plain bytes out.
std::optional<std::string> Decrypt(std::string_view cipher, const Key& key);

}  // namespace Lua::Xxtea
