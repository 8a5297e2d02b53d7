#pragma once
// The data-source list's own cells: copies of its template, kept in a stack when returned (inactive,
// below the list's object), told by engine messages when they are returned ("ScrollCellReturn") and
// filled ("ScrollCellIndex" with the index), and filled by the list's script callback.
#include <vector>

#include "engine/assets/AssetLink.h"
#include "engine/assets/Template.h"
#include "engine/core/Object.h"
#include "engine/ui/RecyclingList.h"

namespace HostFramework {

class RecyclingDataListView;

class ListCellSource : public Engine::UI::ListCellProvider, public Engine::UI::ListDataProvider {
public:
    ListCellSource(Engine::AssetLink<Engine::Template> prefab, RecyclingDataListView* list);

    void SetTemplate(Engine::AssetLink<Engine::Template> prefab) { prefab_ = std::move(prefab); }
    Engine::SceneObject* GetObject(int index) override;
    void ReturnObject(Engine::SceneObject* cell) override;
    void ProvideData(Engine::SceneObject* cell, int index) override;
    size_t returnedCount() const { return returned_.size(); }

private:
    Engine::AssetLink<Engine::Template> prefab_;
    Engine::Ref<RecyclingDataListView> list_;
    std::vector<Engine::Ref<Engine::SceneObject>> returned_;
};

}  // namespace HostFramework
