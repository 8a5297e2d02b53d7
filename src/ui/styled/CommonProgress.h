#pragma once
// A progress bar: fill and background sprites from the style, the background's pixel height, and a
// styled caption ("ProgressText") or none. A caption once hidden is never shown again.
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class CommonProgress : public StyledComponent<ProgressData, &ConfigDataUtil::GetBaseProgressData> {
    ENGINE_TYPE_NAME("HostFramework.CommonProgress")
public:
    void Start() override { fit(false); }
    void fit(bool force);

private:
    std::string _nameType;  // declared by the authors' tools; nothing reads it
};

}  // namespace HostFramework
