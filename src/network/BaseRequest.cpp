#include "network/BaseRequest.h"

#include "engine/util/BigEndian.h"

namespace Network {

void BaseRequest::_WriteBytesToMS(std::vector<uint8_t>& ms, std::span<const uint8_t> bs) {
    ms.insert(ms.end(), bs.begin(), bs.end());
}

void BaseRequest::_WriteString(Engine::BigEndianWriter& bw, std::string_view str) {
    bw.WriteBytes({reinterpret_cast<const uint8_t*>(str.data()), str.size()});
    bw.WriteByte(0);
}

}  // namespace Network
