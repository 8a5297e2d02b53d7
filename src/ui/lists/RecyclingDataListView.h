#pragma once
// The recycling list with its own cells: copies of `prefab`, filled by `provideDataCallback` (the
// cell and the item index).
#include <memory>

#include "engine/assets/AssetLink.h"
#include "engine/assets/Template.h"
#include "ui/lists/RecyclingListView.h"

namespace HostFramework {

class ListCellSource;

class RecyclingDataListView : public RecyclingListView {
    ENGINE_TYPE_NAME("HostFramework.RecyclingDataListView")
public:
    RecyclingDataListView();
    ~RecyclingDataListView() override;

    Engine::AssetLink<Engine::Template> prefab;
    Lua::Function provideDataCallback;

    // Builds the cell source from `prefab` and makes it the list's cell and data provider.
    void Awake() override;
    void OnDestroy() override;
    void SetPrefab(Engine::Template* t);
    // Shows the list again for `curCount` items, keeping what was in view: from item 0 at the same
    // vertical position when the old end was in view, else from the first item in view.
    void RefreshDelCell(int curCount) override;
    ListCellSource* cellSource() const { return source_.get(); }

private:
    void RefreshDelCellNow(int curCount);
    std::unique_ptr<ListCellSource> source_;
};

}  // namespace HostFramework
