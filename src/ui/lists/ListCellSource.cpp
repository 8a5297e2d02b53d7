#include "ui/lists/ListCellSource.h"

#include <string>

#include "engine/core/Guard.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/lists/RecyclingDataListView.h"

namespace HostFramework {

ListCellSource::ListCellSource(Engine::AssetLink<Engine::Template> prefab, RecyclingDataListView* list)
    : prefab_(std::move(prefab)), list_(list) {}

Engine::SceneObject* ListCellSource::GetObject(int) {
    while (!returned_.empty()) {
        const Engine::Ref<Engine::SceneObject> cell = returned_.back();
        returned_.pop_back();
        if (!cell) continue;  // destroyed while it waited
        cell->SetActive(true);
        if (!cell) continue;  // destroyed by its own OnEnable
        return cell.get();
    }
    Engine::Template* t = prefab_.get();
    if (!t) throw Engine::NullReference("ListCellSource: no prefab");
    RecyclingDataListView* list = list_.get();
    return Engine::Types::Instantiate(t->tree(), list ? list->gameObject() : nullptr);
}

void ListCellSource::ReturnObject(Engine::SceneObject* cell) {
    if (!cell) return;
    Engine::SendMessageNow(cell, "ScrollCellReturn", "");
    cell->SetActive(false);
    if (RecyclingDataListView* list = list_.get()) cell->SetParent(list->gameObject());
    returned_.emplace_back(cell);
}

void ListCellSource::ProvideData(Engine::SceneObject* cell, int index) {
    Engine::SendMessageNow(cell, "ScrollCellIndex", std::to_string(index));
    RecyclingDataListView* list = list_.get();
    // A failing script fill is logged; the list goes on placing its cells.
    if (list && list->provideDataCallback) Engine::Guard([&] { list->provideDataCallback.Call(cell, index); });
}

}  // namespace HostFramework
