#pragma once
// The first boot state: the client-version check.
#include "app/Proc.h"

namespace HostFramework {

class ProcUpdateClient : public Proc {
public:
    std::optional<std::string> type() const override { return std::string("ProcUpdateClient"); }
};

}  // namespace HostFramework
