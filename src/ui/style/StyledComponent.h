#pragma once
// The common part of the self-styling components: a style name (`nameType`) in one style table, the
// table taken at creation, and the record lookup that every fit starts with: nothing for an empty name
// or a missing table, and "<name> not fit" for a name the table lacks. A table missing at creation is
// the getter's one error; the component then keeps no table and its fits quietly do nothing, so a
// screen full of such components does not repeat the error on every fit.
//
// While a scene is edited (the play-mode flag cleared) a member that shows its style at once overrides
// the two design-time hooks; while the game runs they never run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Describable.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace HostFramework {

template <class Table, Table* (*GetTable)()>
class StyledComponent : public Engine::Component, public Engine::Describable {
public:
    using Record = typename Table::Record;

    std::string nameType;

    void Awake() override {
        _data = GetTable();
        if (_data && !Engine::GetApp().isPlaying) DesignTimeCreated();
    }
    void Update() override {
        if (!Engine::GetApp().isPlaying) DesignTimeFrame();
    }

    std::optional<std::vector<Record>> getTypesList() {
        if (!_data) return std::nullopt;
        return _data->types;
    }

    void Describe(nlohmann::ordered_json& out) const override { out["nameType"] = nameType; }

protected:
    // Design time: at the end of creation (only with the table), and on every frame.
    virtual void DesignTimeCreated() {}
    virtual void DesignTimeFrame() {}

    // A fresh lookup map from the table's records, so that edits of the table show at once.
    void RebuildMap() {
        if (_data) _data->InitDic();
    }

    Record FitRecord() {
        if (nameType.empty() || !_data) return nullptr;
        Record r = _data->GetDataByValue(nameType);
        if (!r) Engine::Log::Error(nameType + " not fit");
        return r;
    }

    // The first component of a kind on a child object; nothing when either is missing.
    template <class T>
    static T* On(const Engine::Ref<Engine::SceneObject>& o) {
        return o ? o->GetComponent<T>() : nullptr;
    }

    Engine::Ref<Table> _data;
};

}  // namespace HostFramework
