#pragma once
// The update server's answer to the version query, checked before any of it is used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HostFramework {

struct PatchResource {
    std::string file;  // archive file name, also the last part of its URL
    std::string md5;   // expected digest, lower-case hexadecimal
    int64_t size = 0;  // archive length in bytes
};

class VersionReply {
public:
    int32_t apkVersion = 0;  // lowest client version that may go on
    std::string host;        // base URL of the archives
    int32_t resversion = 0;  // the server's patch number
    std::vector<PatchResource> resources;

    // Parses and checks the whole reply. Anything that is not the JSON object described (a missing
    // key, a number where a text is required, a text that is not a decimal integer, an archive name
    // without a usable file name) throws std::runtime_error saying what is wrong.
    static VersionReply Parse(std::string_view body);
    // Only "apk_version", for the client-version check: a reply to a client too old to go on need
    // carry no plan. Throws like Parse when the body is not a JSON object or the key is unusable.
    static int32_t ParseApkVersion(std::string_view body);

    // A decimal integer as invariant text (surrounding white space and a sign allowed).
    static std::optional<int32_t> ParseInt32(std::string_view text);
    static std::optional<int64_t> ParseInt64(std::string_view text);
};

}  // namespace HostFramework
