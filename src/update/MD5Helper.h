#pragma once
// MD5 digests as 32 upper-case hexadecimal digits, for archives and configuration files.
#include <istream>
#include <string>
#include <string_view>

namespace HostFramework {

class MD5Helper {
public:
    // The bytes from the stream's current position to its end, read in large blocks.
    static std::string ComputeMD5(std::istream& content);
    // The whole byte array.
    static std::string ComputeMD5(std::string_view content);
};

}  // namespace HostFramework
