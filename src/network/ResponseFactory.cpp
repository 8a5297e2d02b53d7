#include "network/ResponseFactory.h"

#include <string>

#include "engine/core/Log.h"

namespace Network {

std::map<int32_t, ResponseFactory::Maker> ResponseFactory::IdToType;

std::unique_ptr<BaseResponse> ResponseFactory::CreateResponse(int32_t rType) {
    auto it = IdToType.find(rType);
    if (it == IdToType.end()) {
        Engine::Log::Error("Response type " + std::to_string(rType) + " not found");
        return nullptr;
    }
    return it->second();
}

}  // namespace Network
