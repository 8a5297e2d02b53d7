#include "network/AbstractThreadEvent.h"

#include "network/NetworkManager.h"

namespace HostFramework {

std::string AbstractThreadEvent::formatJson(int32_t errorCode, const std::string& response,
                                            const std::string& errorMessage) {
    return NetworkManager::formatJson(errorCode, response, errorMessage);
}

}  // namespace HostFramework
