#pragma once
// A resource amount: the resource icon's size (and its preferred size for the layout), the column
// spacing of a vertical style, and the style names of its text, which it leaves to fit itself.
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class ResText : public StyledComponent<ResTextData, &ConfigDataUtil::GetResTextData> {
    ENGINE_TYPE_NAME("HostFramework.ResText")
public:
    Engine::Ref<Engine::SceneObject> resGo;
    Engine::Ref<Engine::SceneObject> textGo;
    void fit(bool force);

protected:
    // While a scene is edited: refitted on every frame, so the icon size and the text's names follow
    // the table.
    void DesignTimeFrame() override { fit(false); }

private:
    std::string _nameType;  // declared by the authors' tools; nothing reads it
};

}  // namespace HostFramework
