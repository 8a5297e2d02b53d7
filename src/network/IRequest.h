#pragma once
// A binary message to the game server: its type and how it writes itself.
#include <cstdint>

namespace Engine {
class BigEndianWriter;
}

namespace Network {

class IRequest {
public:
    virtual ~IRequest() = default;
    virtual int32_t GetReqType() = 0;
    virtual void WriteData(Engine::BigEndianWriter& protocal) = 0;
};

}  // namespace Network
