#pragma once
// MD5 digests over OpenSSL, for every digest the shell takes: archives, downloads, configuration
// files, script texts and request signatures. Hexadecimal text comes in either case; digests read
// from outside are compared without regard to case through SameDigest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace Engine {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;
    enum class Case { Upper, Lower };

    Md5();
    ~Md5();
    Md5(Md5&&) noexcept;
    Md5& operator=(Md5&&) noexcept;

    Md5& Update(const void* data, size_t size);
    Md5& Update(std::string_view bytes) { return Update(bytes.data(), bytes.size()); }
    // Ends the digest; the object starts a new one afterwards.
    Digest Final();
    std::string FinalHex(Case letters) { return Hex(Final(), letters); }

    static std::string Hex(const Digest& digest, Case letters);
    static std::string Of(std::string_view bytes, Case letters);
    // The bytes from the stream's position to its end; a failed read throws std::ios_base::failure.
    static std::string Of(std::istream& in, Case letters);
    // A whole file; a file that cannot be opened or read throws std::runtime_error "<reason>: <path>".
    static std::string OfFile(const std::string& path, Case letters);
    // Two hexadecimal digests are the same digest whatever the case of their letters.
    static bool SameDigest(std::string_view a, std::string_view b);

    // Reads of streams and files go in blocks of this size.
    static constexpr size_t kBlockSize = 1 << 20;

private:
    struct Free {
        void operator()(evp_md_ctx_st* ctx) const;
    };
    void Init();
    std::unique_ptr<evp_md_ctx_st, Free> ctx_;
};

}  // namespace Engine
