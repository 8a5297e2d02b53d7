#pragma once
// Text cipher: a text becomes the Base64 text of its AES-CBC (PKCS#7) encryption under the
// caller's key (16, 24 or 32 bytes pick AES-128/192/256) and the built-in vector `Keys`.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace HostFramework {

class EncryptUtil {
public:
    // The initialisation vector used for every message (a build setting).
    static const std::array<unsigned char, 16>& Keys();

    // No text (nullopt) on failure; Encrypt logs the reason as information, Decrypt stays silent.
    static std::optional<std::string> Encrypt(std::string_view source, std::string_view _DESKey);
    static std::optional<std::string> Decrypt(std::string_view source, std::string_view sKey);

    // Replaces the file only once the new text is safely written: a failure keeps the old file.
    static void EncryptToFile(std::string_view source, std::string_view _DESKey, const std::string& outPath);

    // A missing or unreadable file gives the empty text; a decryption failure gives no text.
    static std::optional<std::string> DecryptFile(const std::string& sourceFile, std::string_view sKey);
};

}  // namespace HostFramework
