#include "network/CheckMd5.h"

#include <openssl/evp.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace HostFramework {

namespace {
long long NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Routine<> CheckMd5::Calc() {
    if (_md5.empty()) {
        isMatch = true;
        isDone = true;
        co_return;
    }
    // Closed on every way out, a stopped routine included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(_path.c_str(), "rb"), &std::fclose);
    if (!file) {
        isDone = isError = true;
        co_return;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
    std::vector<unsigned char> block(kBlockSize);
    long long last = NowMilliseconds();
    for (;;) {
        size_t n = std::fread(block.data(), 1, block.size(), file.get());
        if (n > 0) EVP_DigestUpdate(ctx.get(), block.data(), n);
        if (std::ferror(file.get())) {
            isError = true;
            break;
        }
        if (n < block.size()) break;
        if (NowMilliseconds() - last > kSliceMilliseconds) {
            co_await Engine::NextFrame();
            last = NowMilliseconds();
        }
    }
    if (!isError) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx.get(), digest, &len);
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string text;
        for (unsigned int i = 0; i < len; ++i) {
            text += hex[digest[i] >> 4];
            text += hex[digest[i] & 15];
        }
        std::string expected = _md5;
        for (auto& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        isMatch = text == expected;
    }
    file.reset();
    isDone = true;
}

}  // namespace HostFramework
