#include "ui/lists/RecyclingDataListView.h"

#include <algorithm>

#include "engine/core/Types.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/lists/ListCellSource.h"

namespace HostFramework {

RecyclingDataListView::RecyclingDataListView() = default;
RecyclingDataListView::~RecyclingDataListView() = default;

void RecyclingDataListView::Awake() {
    RecyclingListView::Awake();
    source_ = std::make_unique<ListCellSource>(prefab, this);
    SetProviders(source_.get(), source_.get());
}

void RecyclingDataListView::OnDestroy() { SetProviders(nullptr, nullptr); }

void RecyclingDataListView::SetPrefab(Engine::Template* t) {
    prefab = Engine::AssetLink<Engine::Template>(t);
    if (source_) source_->SetTemplate(prefab);
}

void RecyclingDataListView::RefreshDelCell(int curCount) {
    // What is in view is read first: from a cell's callback it waits for the running change.
    Change([this, curCount] { RefreshDelCellNow(curCount); });
}

void RecyclingDataListView::RefreshDelCellNow(int curCount) {
    float firstOffset = 0, lastOffset = 0;
    const int first = GetFirstItem(firstOffset);
    const int last = GetLastItem(lastOffset);
    const int oldCount = totalCount;
    const float oldY = normalizedPosition().y;
    ClearCells();
    totalCount = curCount;
    if (oldCount >= 1 && last == oldCount - 1) {
        RefillCells(0, false, 0, false, false);
        SetNormalizedPosition({normalizedPosition().x, oldY});
        return;
    }
    // The first item in view may be gone with the deleted ones.
    const int start = std::clamp(first, 0, curCount > 0 ? curCount - 1 : 0);
    RefillCells(start, false, start == first ? firstOffset : 0, false, false);
}

namespace {
const bool registered = [] {
    using L = RecyclingDataListView;
    Engine::UI::RecyclingListFields(Engine::Types::Register<L>("HostFramework.RecyclingDataListView"))
        .Field("prefab", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext&) {
            static_cast<L&>(c).prefab = Engine::AssetLink<Engine::Template>::FromJson(v);
        });
    return true;
}();

Lua::Registration reg([] {
    using L = RecyclingDataListView;
    Lua::Class<L>("HostFramework.RecyclingDataListView")
        .Base<RecyclingListView>()
        .Property("prefab", [](L& l) { return l.prefab.get(); }, [](L& l, Engine::Template* t) { l.SetPrefab(t); })
        .Property("provideDataCallback", &L::provideDataCallback);
});
}  // namespace

}  // namespace HostFramework
