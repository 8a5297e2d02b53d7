#pragma once
// The base of binary requests: type 0 and no data until a message class says otherwise.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "network/IRequest.h"

namespace Network {

class BaseRequest : public IRequest {
public:
    int32_t GetReqType() override { return 0; }
    void WriteData(Engine::BigEndianWriter& protocal) override { (void)protocal; }

protected:
    // Appends all of `bs` to the memory stream `ms`.
    static void _WriteBytesToMS(std::vector<uint8_t>& ms, std::span<const uint8_t> bs);
    // The UTF-8 bytes of `str`, then one 0 byte.
    static void _WriteString(Engine::BigEndianWriter& bw, std::string_view str);

    int64_t _userId = 0;
    int64_t _sessionId = 0;
};

}  // namespace Network
