#include "app/EncryptUtil.h"

#include <openssl/evp.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/AppSettings.h"
#include "app/Util.h"
#include "engine/core/Log.h"
#include "engine/util/SafeFile.h"

namespace HostFramework {

namespace {

// Lets unique_ptr free the context on every way out of Crypt, exceptions included.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::array<unsigned char, 16> ParseIv(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<unsigned char, 16> iv{};
    // Checked before the loop, whose highest index is 31. Two digits make one byte: "a3" gives 10
    // << 4 | 3 = 163.
    if (hex.size() != 32) throw std::logic_error("the cipher vector setting needs 32 hex digits");
    for (size_t i = 0; i < 16; ++i) {
        int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) throw std::logic_error("the cipher vector setting needs 32 hex digits");
        iv[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return iv;
}

// The length counts bytes, not characters, so a non-ASCII letter in a UTF-8 key counts more than
// once.
const EVP_CIPHER* CipherFor(size_t keyBytes) {
    switch (keyBytes) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: throw std::invalid_argument("Specified key is not a valid size for this algorithm.");
    }
}

std::string Crypt(std::string_view input, std::string_view key, bool encrypt) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("cipher context unavailable");
    const auto& iv = EncryptUtil::Keys();
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), iv.data(),
                          encrypt ? 1 : 0) != 1)
        throw std::runtime_error("cipher initialisation failed");
    // Padding adds 1 to 16 bytes, hence one spare block: 5 bytes encrypt to 16, and 16 bytes
    // encrypt to 32.
    std::string out(input.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        throw std::runtime_error("cipher update failed");
    // When decrypting, this step checks the padding of the last block. Input whose length is not a
    // multiple of 16 fails here, and a wrong key usually does too.
    if (EVP_CipherFinal_ex(ctx.get(), dst + n1, &n2) != 1) throw std::runtime_error("Padding is invalid and cannot be removed.");
    // Cuts the buffer to the bytes written. Decrypting one 16-byte block that holds 5 bytes of
    // text gives n1 = 0 and n2 = 5.
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    // Each started group of 3 bytes takes 4 characters: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Standard alphabet with "=" padding; white space is ignored, anything else malformed is refused.
std::optional<std::string> Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        if (!ok) return std::nullopt;
        clean.push_back(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    while (pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    // "=" may stand only at the end, at most twice. "ab=c" has pad 0 and its "=" at 2, below 4, so
    // it is refused; with no "=" at all, find gives npos, which passes.
    if (pad > 2 || clean.find('=') < clean.size() - pad) return std::nullopt;
    if (clean.empty()) return std::string();
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" decodes to 3 bytes, and taking off the
    // pad of 2 leaves the single byte "M".
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

// Invalid UTF-8 sequences become U+FFFD, as a text decoder would make them.
std::string SanitizeUtf8(const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    // This first pass has no buffer and only measures the UTF-16 length, so the overflow status is
    // the expected result and not a failure.
    u_strFromUTF8WithSub(nullptr, 0, &units, bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return bytes;
    std::vector<UChar> utf16(static_cast<size_t>(units) + 1);
    status = U_ZERO_ERROR;
    int32_t replaced = 0;
    u_strFromUTF8WithSub(utf16.data(), units + 1, &units, bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD, &replaced,
                         &status);
    // With nothing replaced the text was already valid and goes back unchanged, without the
    // conversion to UTF-8 below.
    if (U_FAILURE(status) || replaced == 0) return bytes;
    // One UTF-16 unit needs at most 3 UTF-8 bytes; a surrogate pair takes 4 for its two units,
    // within the 6 reserved.
    std::string out(static_cast<size_t>(units) * 3, '\0');
    int32_t outLen = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLen, utf16.data(), units, &status);
    if (U_FAILURE(status)) return bytes;
    out.resize(static_cast<size_t>(outLen));
    return out;
}

}  // namespace

const std::array<unsigned char, 16>& EncryptUtil::Keys() {
    // Parsed on the first call, and the language makes that initialisation thread-safe. If ParseIv
    // throws, the next call tries again.
    static const std::array<unsigned char, 16> iv = ParseIv(AppSettings::EncryptIvHex);
    return iv;
}

std::optional<std::string> EncryptUtil::Encrypt(std::string_view source, std::string_view _DESKey) {
    try {
        return Base64Encode(Crypt(source, _DESKey, true));
    } catch (const std::exception& e) {
        Engine::Log::Info(e.what());
        return std::nullopt;
    }
}

std::optional<std::string> EncryptUtil::Decrypt(std::string_view source, std::string_view sKey) {
    try {
        auto cipher = Base64Decode(source);
        if (!cipher) return std::nullopt;
        return SanitizeUtf8(Crypt(*cipher, sKey, false));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void EncryptUtil::EncryptToFile(std::string_view source, std::string_view _DESKey, const std::string& outPath) {
    auto text = Encrypt(source, _DESKey);
    // The caller gets no result either way: Encrypt has already logged its own failure, and a
    // failed write is logged below.
    if (!text) return;
    // Readers see the old text or the new one, never a torn file.
    try {
        Engine::SafeFile::WriteAllText(outPath, *text);
    } catch (const std::exception& e) {
        Engine::Log::Error("Could not write file '" + outPath + "': " + e.what());
    }
}

std::optional<std::string> EncryptUtil::DecryptFile(const std::string& sourceFile, std::string_view sKey) {
    std::error_code ec;
    // The error_code form reports a failed check as false instead of throwing, and a folder at
    // this path is treated like a missing file.
    if (!std::filesystem::is_regular_file(sourceFile, ec)) return std::string();
    std::string text;
    try {
        text = Util::GetFileText(sourceFile);
    } catch (const std::exception&) {
        return std::string();
    }
    // An empty text holds no cipher block, so it gives nullopt here, unlike the missing file
    // above.
    return Decrypt(text, sKey);
}

}  // namespace HostFramework
