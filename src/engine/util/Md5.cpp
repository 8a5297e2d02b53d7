#include "engine/util/Md5.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/util/TextCompare.h"

namespace Engine {

void Md5::Free::operator()(evp_md_ctx_st* ctx) const { EVP_MD_CTX_free(ctx); }

Md5::Md5() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_) throw std::runtime_error("MD5 unavailable");
    Init();
}

Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Init() {
    if (EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
}

Md5& Md5::Update(const void* data, size_t size) {
    if (size > 0 && EVP_DigestUpdate(ctx_.get(), data, size) != 1) throw std::runtime_error("MD5 digest failed");
    return *this;
}

Md5::Digest Md5::Final() {
    Digest d{};
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), d.data(), &len) != 1 || len != d.size())
        throw std::runtime_error("MD5 digest failed");
    Init();
    return d;
}

std::string Md5::Hex(const Digest& digest, Case letters) {
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    const char* digits = letters == Case::Upper ? kUpper : kLower;
    std::string out(digest.size() * 2, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 0xF];
    }
    return out;
}

std::string Md5::Of(std::string_view bytes, Case letters) { return Md5().Update(bytes).FinalHex(letters); }

std::string Md5::Of(std::istream& in, Case letters) {
    Md5 md5;
    // One block buffer per call; archives run to hundreds of megabytes.
    std::vector<char> block(kBlockSize);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (in.gcount() > 0) md5.Update(block.data(), static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) throw std::ios_base::failure("stream read failed");
    return md5.FinalHex(letters);
}

std::string Md5::OfFile(const std::string& path, Case letters) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw std::runtime_error(std::string(std::strerror(errno)) + ": " + path);
    Md5 md5;
    std::vector<unsigned char> block(kBlockSize);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), file.get())) > 0) md5.Update(block.data(), n);
    if (std::ferror(file.get())) throw std::runtime_error(std::string(std::strerror(errno)) + ": " + path);
    return md5.FinalHex(letters);
}

bool Md5::SameDigest(std::string_view a, std::string_view b) { return EqualsIgnoreCase(a, b); }

}  // namespace Engine
