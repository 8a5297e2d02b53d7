#include "network/BaseResponse.h"

#include "engine/util/BigEndian.h"

namespace Network {

std::string BaseResponse::_ReadString(Engine::BigEndianReader& br) {
    std::string text;
    for (uint8_t b = br.ReadByte(); b != 0; b = br.ReadByte()) text += static_cast<char>(b);
    return text;
}

}  // namespace Network
