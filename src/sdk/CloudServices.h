#pragma once
// The engine vendor's cloud services: started once with an environment name; the start completes on
// a task thread.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "sdk/SimConfig.h"

namespace Sdk {

class ICloudServices {
public:
    virtual ~ICloudServices() = default;
    // May throw when the start itself fails; `completed` runs on a task thread in any outcome, with
    // whether the services came up.
    virtual void InitializeAsync(std::string_view environment, std::function<void(bool ok)> completed) = 0;
};

class CloudServicesSim : public ICloudServices {
public:
    explicit CloudServicesSim(SimConfig::CloudServices config) : config_(std::move(config)) {}
    void InitializeAsync(std::string_view environment, std::function<void(bool ok)> completed) override;
    std::string environment() const;

private:
    SimConfig::CloudServices config_;
    mutable std::mutex mutex_;
    std::string environment_;
};

}  // namespace Sdk
