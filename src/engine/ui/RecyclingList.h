#pragma once
// A scroll list that keeps cells only for the items in view and recycles them while it scrolls.
// Items sit in lines of `contentConstraintCount` cells (rows of a vertical list, columns of a
// horizontal one), every cell the size of the first one; the content spans the whole list and each
// cell sits at its item's place in it, so scrolling only moves the content. Cells come from a cell
// provider and are filled by a data provider; cells that leave the view wait in a pool for reuse
// within the same update and go back to the provider after it. A change of the list asked for while
// it hands a cell out or back (a cell's own callback that refills the list) runs once the list's
// running change is done.
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Describable.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollRect.h"

namespace Engine::UI {

class ListCellProvider {
public:
    virtual ~ListCellProvider() = default;
    virtual SceneObject* GetObject(int index) = 0;
    virtual void ReturnObject(SceneObject* cell) = 0;
};

class ListDataProvider {
public:
    virtual ~ListDataProvider() = default;
    virtual void ProvideData(SceneObject* cell, int index) = 0;
};

class RecyclingList : public ScrollRect, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.RecyclingList")
public:
    // The most cells in view at once. Far more than a screen shows; a count and a line length from
    // the scripts (or cells of no size) that would need more are an ArgumentError, not millions of
    // objects made in one frame.
    static constexpr int kMaxShownCells = 4096;

    int totalCount = 0;
    int contentConstraintCount = 1;  // cells per line
    glm::vec2 spacing{0.f};

    void SetProviders(ListCellProvider* cells, ListDataProvider* data);

    int itemTypeStart() const { return itemTypeStart_; }
    int itemTypeEnd() const { return itemTypeEnd_; }
    // The first item in view and how far its top lies above the view's start; -1 without cells.
    int GetFirstItem(float& offset) const;
    // The last item in view and how far its end lies past the view's end; -1 without cells.
    int GetLastItem(float& offset) const;
    // The item each cell shows, in cell order.
    std::vector<int> ShownItems() const;

    // Returns every cell to the provider; nothing is shown until the next refill or fill.
    void ClearCells();
    // Shows the list from the line of `startItem`, that line `contentOffset` above the view's start;
    // with `fillViewRect`, space left after the last item is filled with earlier ones.
    void Refill(int startItem, bool fillViewRect, float contentOffset);
    // Shows the end of the list, its last line at the view's end.
    void RefillFromEnd();
    // Content size from the item count; with `fillItems` also the cells for the view.
    void UpdateBounds(bool fillItems);
    // Whether the shown cells cover no area (none shown, or all of size 0).
    bool ContentBoundsEmpty() const;
    // Scrolls to the line of `index` at `speed` pixels a second, one step a frame (a routine of this
    // component); the distance it has to go now.
    void ScrollToCellAnimated(int index, float speed);
    float DistanceToCell(int index) const;

    void LateUpdate() override;
    void Describe(nlohmann::ordered_json& out) const override;

protected:
    int axis() const { return vertical ? 1 : 0; }
    float ScrollPosition() const;
    void SetScrollPosition(float s);
    // The size of the first shown cell along the scroll axis (spacing not counted); 0 without one.
    float FirstCellSize() const;
    glm::vec2 ContentSize() const override;
    void OnContentMoved() override;
    void EnsureLayout();
    // Runs `change` (anything that moves cells in or out of view) as one change of the list: at
    // once, or, when asked for from a callback of a cell being handed out or back, right after the
    // list's running change, as if it had been asked for then. Allocates only in that case.
    template <class F>
    void Change(F&& change);

private:
    struct Cell {
        Ref<SceneObject> obj;
        int item;
    };
    int Line(int item) const { return item / std::max(1, contentConstraintCount); }
    float Stride() const { return cellSize_[axis()] + spacing[axis()]; }
    float LineStart(int line) const { return line * Stride(); }
    float LineEnd(int line) const { return line * Stride() + cellSize_[axis()]; }
    int lineCount() const;
    float ScrollRange() const;
    void UpdateItems();
    void UpdateItemsNow();
    // The one fill of the view from the data, for the view's start at `s`: lines go on at the start
    // while the first shown line begins after `s`, then at the end while the last one ends before
    // the view does, within the items. With no cells shown it begins at the line of itemTypeStart_.
    void FillView(float s);
    void RefillNow(int startItem, bool fillViewRect, float contentOffset);
    void RefillFromEndNow();
    void RunDeferred();
    void CheckRoomFor(int64_t more) const;
    void AddLineAtEnd();
    void AddLineAtStart();
    void RemoveLineAtStart();
    void RemoveLineAtEnd();
    SceneObject* TakeCell(int item);
    void PlaceCell(SceneObject* cell, int item);
    void ReleasePool();
    // A refill starts with no cells in view and ends with the view at `s`.
    bool BeginRefill();
    void EndRefill(float s);
    void PrepareContent();
    Routine<> ScrollRoutine(int index, float speed);

    ListCellProvider* cells_ = nullptr;
    ListDataProvider* data_ = nullptr;
    std::vector<Cell> shown_;
    std::vector<Ref<SceneObject>> pool_;
    glm::vec2 cellSize_{0.f};
    int itemTypeStart_ = 0;
    int itemTypeEnd_ = 0;
    bool contentPrepared_ = false;
    // Thrown when a cell's callback destroyed the list or its content: the change stops there.
    struct Gone {};
    void CheckNotGone() const;

    int changing_ = 0;  // changes running, the list's own nested ones included
    int handing_ = 0;   // cells being handed out or back: their callbacks may be running
    std::vector<std::function<void()>> deferred_;
};

template <class F>
void RecyclingList::Change(F&& change) {
    if (handing_ > 0) {
        deferred_.emplace_back(std::forward<F>(change));
        return;
    }
    struct Depth {
        RecyclingList& list;
        explicit Depth(RecyclingList& l) : list(l) { ++list.changing_; }
        ~Depth() {
            // A failed change drops what its callbacks asked for: it was asked of a state that never came.
            if (--list.changing_ == 0) list.deferred_.clear();
        }
    } depth(*this);
    try {
        change();
        if (changing_ == 1) RunDeferred();
    } catch (const Gone&) {
        // Nothing is left to change; the outermost change ends quietly.
        if (changing_ > 1) throw;
    }
}

// The template fields every recycling list takes: a scroll rect's and its own.
template <class T>
Types::Builder<T>& RecyclingListFields(Types::Builder<T>& b) {
    return ScrollRectFields(b)
        .Field("totalCount", &RecyclingList::totalCount)
        .Field("contentConstraintCount", &RecyclingList::contentConstraintCount);
}
template <class T>
Types::Builder<T>& RecyclingListFields(Types::Builder<T>&& b) {
    return RecyclingListFields(b);
}

}  // namespace Engine::UI
