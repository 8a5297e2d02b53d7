#pragma once
// The common part of the four button helpers: fitted on their first frame; background, caption and
// resource amount each styled by their own component, fitted unforced.
#include "engine/core/SceneObject.h"
#include "ui/style/StyledComponent.h"
#include "ui/styled/BtnBgSelector.h"
#include "ui/styled/CommonText.h"
#include "ui/styled/ResText.h"

namespace HostFramework {

template <class Table, Table* (*GetTable)()>
class ButtonHelper : public StyledComponent<Table, GetTable> {
public:
    Engine::Ref<Engine::SceneObject> bgGo;

    void Start() override { fit(false); }
    virtual void fit(bool force) = 0;

protected:
    void Background(const std::string& bgType) const {
        if (auto* bg = StyledComponent<Table, GetTable>::template On<BtnBgSelector>(bgGo)) {
            bg->nameType = bgType;
            bg->fit(false);
        }
    }

    void Caption(const Engine::Ref<Engine::SceneObject>& textGo, const std::string& textType, const std::string& sizeType) const {
        if (auto* text = StyledComponent<Table, GetTable>::template On<CommonText>(textGo)) {
            text->nameType = textType;
            text->fontSizeNameType = sizeType;
            text->fit();
        }
    }
    void Amount(const Engine::Ref<Engine::SceneObject>& resGo, const std::string& resTextType) const {
        if (auto* res = StyledComponent<Table, GetTable>::template On<ResText>(resGo)) {
            res->nameType = resTextType;
            res->fit(false);
        }
    }

private:
    std::string _nameType;  // declared by the authors' tools; nothing reads it
};

}  // namespace HostFramework
