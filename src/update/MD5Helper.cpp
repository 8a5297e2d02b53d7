#include "update/MD5Helper.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "lua/Lua.h"

namespace HostFramework {

namespace {

struct DigestDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using DigestPtr = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

DigestPtr NewDigest() {
    DigestPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 digest unavailable");
    return ctx;
}

std::string Finish(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) throw std::runtime_error("MD5 digest failed");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(len * 2, '0');
    for (unsigned int i = 0; i < len; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string MD5Helper::ComputeMD5(std::istream& content) {
    auto ctx = NewDigest();
    // One block buffer per call; archives run to hundreds of megabytes.
    std::vector<char> buffer(1 << 20);
    while (content) {
        content.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize got = content.gcount();
        if (got > 0) EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(got));
    }
    if (content.bad()) throw std::runtime_error("MD5: stream read failed");
    return Finish(ctx.get());
}

std::string MD5Helper::ComputeMD5(std::string_view content) {
    auto ctx = NewDigest();
    EVP_DigestUpdate(ctx.get(), content.data(), content.size());
    return Finish(ctx.get());
}

// Bytes travel to and from the scripts as strings; the digest of a string is that of its bytes.
static Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.MD5Helper").Static("ComputeMD5", [](std::string_view content) {
        return MD5Helper::ComputeMD5(content);
    });
});

}  // namespace HostFramework
