#pragma once
// The base of binary responses: reads nothing until a message class says otherwise.
#include <string>

namespace Engine {
class BigEndianReader;
}

namespace Network {

class BaseResponse {
public:
    virtual ~BaseResponse() = default;
    virtual void Read(Engine::BigEndianReader& br) { (void)br; }

protected:
    // The bytes up to the first 0 byte (which is used up), as UTF-8 text.
    static std::string _ReadString(Engine::BigEndianReader& br);
};

}  // namespace Network
