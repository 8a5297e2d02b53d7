#pragma once
// Makes the response class mapped to a message id. Nothing fills the map yet.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "network/BaseResponse.h"

namespace Network {

class ResponseFactory {
public:
    using Maker = std::function<std::unique_ptr<BaseResponse>()>;

    static std::map<int32_t, Maker> IdToType;

    // A new instance of the mapped class; for an unmapped id it logs
    // "Response type <id> not found" as an error and gives nothing.
    static std::unique_ptr<BaseResponse> CreateResponse(int32_t rType);
};

}  // namespace Network
