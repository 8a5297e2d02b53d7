#include "engine/ui/RecyclingList.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdate.h"

namespace Engine::UI {

namespace {
// Marks a call into a provider or a cell, whose callbacks may ask the list for changes.
struct Handing {
    int& count;
    explicit Handing(int& c) : count(++c) {}
    ~Handing() { --count; }
};
}  // namespace

// Both are kept as plain pointers and not owned, so they must outlive their use here. Cells
// already shown are not touched by the change.
void RecyclingList::SetProviders(ListCellProvider* cells, ListDataProvider* data) {
    cells_ = cells;
    data_ = data;
}

int RecyclingList::lineCount() const {
    // Counts and cells per line come from scripts: the rounding up must not overflow.
    const int64_t per = std::max(1, contentConstraintCount);
    return totalCount <= 0 ? 0 : int((int64_t(totalCount) + per - 1) / per);
}

// Across the scroll axis the content is as wide as the view. Along it the gap after the last line
// is taken off: 3 lines of 50 with spacing 10 give 3 * 60 - 10 = 170.
glm::vec2 RecyclingList::ContentSize() const {
    glm::vec2 size = viewSize();
    const int lines = lineCount();
    size[axis()] = lines > 0 ? std::max(0.f, lines * Stride() - spacing[axis()]) : 0.f;
    return size;
}

float RecyclingList::ScrollRange() const { return std::max(0.f, ContentSize()[axis()] - viewSize()[axis()]); }

// Positive means further into the list on both axes: y points up, so a vertical list scrolls by
// raising its content, while a horizontal one moves it left to negative x.
float RecyclingList::ScrollPosition() const {
    auto* c = content.get();
    if (!c) return 0;
    return vertical ? c->anchoredPosition.y : -c->anchoredPosition.x;
}

// Changes only the scroll axis and goes through the scroll rect's setter, unlike EndRefill, which
// writes the position directly.
void RecyclingList::SetScrollPosition(float s) {
    auto* c = content.get();
    if (!c) return;
    glm::vec2 p = c->anchoredPosition;
    if (vertical) p.y = s;
    else p.x = -s;
    SetContentAnchoredPosition(p);
}

float RecyclingList::FirstCellSize() const {
    auto* c = content.get();
    SceneObject* first = c && c->gameObject() ? c->gameObject()->GetChild(0) : nullptr;
    auto* r = first ? first->GetComponent<RectTransform>() : nullptr;
    return r ? r->rect().size()[axis()] : 0.f;
}

// With anchors and pivot at the top left, position 0 puts the list's start at the view's start and
// sizeDelta is the content's real size. The scroll arithmetic relies on both.
void RecyclingList::PrepareContent() {
    auto* c = content.get();
    if (!c || contentPrepared_) return;
    contentPrepared_ = true;
    c->anchorMin = c->anchorMax = c->pivot = glm::vec2(0.f, 1.f);
}

void RecyclingList::OnContentMoved() { UpdateItems(); }

void RecyclingList::EnsureLayout() {
    if (auto* c = content.get()) CanvasUpdate::Run(c->gameObject());
}

void RecyclingList::UpdateBounds(bool fillItems) {
    PrepareContent();
    if (auto* c = content.get()) {
        const glm::vec2 size = ContentSize();
        if (vertical) c->sizeDelta.y = size.y;
        else c->sizeDelta.x = size.x;
    }
    if (fillItems) UpdateItems();
}

// Measures the diagonal of the box around all shown cells; shorter than 1e-5 counts as empty.
// Cells without an object or rect transform are skipped.
bool RecyclingList::ContentBoundsEmpty() const {
    glm::vec2 lo(0.f), hi(0.f);
    bool any = false;
    for (auto& cell : shown_) {
        auto* obj = cell.obj.get();
        auto* r = obj ? obj->GetComponent<RectTransform>() : nullptr;
        if (!r) continue;
        const Rect s = r->ScreenRect();
        lo = any ? glm::min(lo, s.min) : s.min;
        hi = any ? glm::max(hi, s.max) : s.max;
        any = true;
    }
    const glm::vec2 size = hi - lo;
    return !any || size.x * size.x + size.y * size.y < 1e-10f;
}

SceneObject* RecyclingList::TakeCell(int item) {
    SceneObject* cell = nullptr;
    while (!pool_.empty() && !cell) {
        cell = pool_.back().get();
        pool_.pop_back();
    }
    if (!cell && cells_) {
        Handing handing(handing_);
        cell = cells_->GetObject(item);
    }
    CheckNotGone();
    if (!cell) throw NullReference("RecyclingList: the cell provider gave no cell");
    return cell;
}

void RecyclingList::PlaceCell(SceneObject* cell, int item) {
    Handing handing(handing_);
    auto* c = content.get();
    if (cell->parent() != c->gameObject()) cell->SetParent(c->gameObject());
    if (!cell->activeSelf()) cell->SetActive(true);
    RectTransform* r = RectOf(cell);
    r->anchorMin = r->anchorMax = r->pivot = glm::vec2(0.f, 1.f);
    if (cellSize_ == glm::vec2(0.f)) cellSize_ = r->sizeDelta;
    const int per = std::max(1, contentConstraintCount);
    const int line = item / per, across = item % per;
    const glm::vec2 step = cellSize_ + spacing;
    r->anchoredPosition = vertical ? glm::vec2(across * step.x, -line * step.y) : glm::vec2(line * step.x, -across * step.y);
    if (data_) data_->ProvideData(cell, item);
    CheckNotGone();
}

void RecyclingList::CheckRoomFor(int64_t more) const {
    if (int64_t(shown_.size()) + more > kMaxShownCells)
        throw ArgumentError("RecyclingList: showing " + std::to_string(int64_t(shown_.size()) + more) + " cells (" +
                            std::to_string(totalCount) + " items, " + std::to_string(contentConstraintCount) +
                            " a line) is more than " + std::to_string(kMaxShownCells));
}

void RecyclingList::AddLineAtEnd() {
    const int per = std::max(1, contentConstraintCount);
    const int stop = int(std::min<int64_t>(totalCount, (int64_t(Line(itemTypeEnd_)) + 1) * per));
    CheckRoomFor(int64_t(stop) - itemTypeEnd_);
    while (itemTypeEnd_ < stop) {
        const int item = itemTypeEnd_;
        SceneObject* cell = TakeCell(item);
        shown_.push_back({Ref<SceneObject>(cell), item});
        ++itemTypeEnd_;
        PlaceCell(cell, item);
        cell->SetSiblingIndex(shown_.size() - 1);
    }
}

void RecyclingList::AddLineAtStart() {
    const int per = std::max(1, contentConstraintCount);
    const int from = (Line(itemTypeStart_ - 1)) * per;
    CheckRoomFor(int64_t(itemTypeStart_) - from);
    for (int item = itemTypeStart_ - 1; item >= from; --item) {
        SceneObject* cell = TakeCell(item);
        shown_.insert(shown_.begin(), {Ref<SceneObject>(cell), item});
        itemTypeStart_ = item;
        PlaceCell(cell, item);
        cell->SetSiblingIndex(0);
    }
}

// Removed cells stay active in the pool, so a line added later in the same update can take them
// without a trip to the provider.
void RecyclingList::RemoveLineAtStart() {
    const int line = Line(itemTypeStart_);
    size_t n = 0;
    while (n < shown_.size() && Line(shown_[n].item) == line) ++n;
    for (size_t i = 0; i < n; ++i) pool_.push_back(shown_[i].obj);
    shown_.erase(shown_.begin(), shown_.begin() + long(n));
    itemTypeStart_ += int(n);
}

void RecyclingList::RemoveLineAtEnd() {
    const int line = Line(itemTypeEnd_ - 1);
    while (!shown_.empty() && Line(shown_.back().item) == line) {
        pool_.push_back(shown_.back().obj);
        shown_.pop_back();
        --itemTypeEnd_;
    }
}

void RecyclingList::ReleasePool() {
    Handing handing(handing_);
    for (auto& cell : pool_) {
        if (auto* obj = cell.get(); obj && cells_) cells_->ReturnObject(obj);
        CheckNotGone();
    }
    pool_.clear();
}

void RecyclingList::CheckNotGone() const {
    if (IsDestroyed() || !content) throw Gone{};
}

void RecyclingList::UpdateItems() {
    Change([this] { UpdateItemsNow(); });
}

void RecyclingList::UpdateItemsNow() {
    if (!content) return;
    PrepareContent();
    const float view = viewSize()[axis()];
    const float s = ScrollPosition();
    // Cells whose objects were destroyed elsewhere no longer count.
    if (std::any_of(shown_.begin(), shown_.end(), [](const Cell& c) { return !c.obj; })) {
        for (auto& c : shown_) pool_.push_back(c.obj);
        shown_.clear();
    }
    while (!shown_.empty() && shown_.back().item >= totalCount) {
        pool_.push_back(shown_.back().obj);
        shown_.pop_back();
        itemTypeEnd_ = shown_.empty() ? itemTypeStart_ : shown_.back().item + 1;
    }
    while (!shown_.empty() && LineEnd(Line(itemTypeStart_)) <= s) RemoveLineAtStart();
    while (!shown_.empty() && LineStart(Line(itemTypeEnd_ - 1)) >= s + view) RemoveLineAtEnd();
    if (shown_.empty()) {
        // Nothing left in view: start again from the line at the view's start.
        // The position may be anything a script set; the line is clamped before it becomes an int.
        const float stride = Stride();
        const float at = stride > 0 ? std::floor(s / stride) : 0.f;
        const int last = std::max(0, lineCount() - 1);
        const int line = at > 0 ? int(std::min(double(at), double(last))) : 0;
        itemTypeStart_ = itemTypeEnd_ = line * std::max(1, contentConstraintCount);
    }
    FillView(s);
    ReleasePool();
}

void RecyclingList::FillView(float s) {
    const float end = s + viewSize()[axis()];
    while (itemTypeStart_ > 0 && !shown_.empty() && LineStart(Line(itemTypeStart_)) > s) AddLineAtStart();
    while (itemTypeEnd_ < totalCount && (shown_.empty() || LineEnd(Line(itemTypeEnd_ - 1)) < end)) AddLineAtEnd();
}

void RecyclingList::ClearCells() {
    Change([this] {
        for (auto& c : shown_) pool_.push_back(c.obj);
        shown_.clear();
        itemTypeStart_ = itemTypeEnd_ = 0;
        ReleasePool();
    });
}

// After true, the caller must set the item range and finish with EndRefill, which hands back the
// cells left over. False means there is no content and nothing was changed.
bool RecyclingList::BeginRefill() {
    if (!content) return false;
    PrepareContent();
    StopMovement();
    // The cells in view go to the pool: the refill takes them back first.
    for (auto& c : shown_) pool_.push_back(c.obj);
    shown_.clear();
    return true;
}

// The content is sized only now, because the first line of the refill may have been what set the
// cell size.
void RecyclingList::EndRefill(float s) {
    ReleasePool();
    UpdateBounds(false);
    auto* c = content.get();
    glm::vec2 p = c->anchoredPosition;
    if (vertical) p.y = s;
    else p.x = -s;
    c->anchoredPosition = p;  // the cells are in place already
}

void RecyclingList::Refill(int startItem, bool fillViewRect, float contentOffset) {
    Change([this, startItem, fillViewRect, contentOffset] { RefillNow(startItem, fillViewRect, contentOffset); });
}

void RecyclingList::RefillNow(int startItem, bool fillViewRect, float contentOffset) {
    if (!BeginRefill()) return;
    const int per = std::max(1, contentConstraintCount);
    startItem = std::max(0, startItem);
    itemTypeStart_ = itemTypeEnd_ = startItem - startItem % per;
    // A start past the last item shows nothing until the view moves back over items.
    if (itemTypeStart_ >= totalCount) {
        EndRefill(totalCount > 0 ? LineStart(Line(itemTypeStart_)) + contentOffset : 0.f);
        return;
    }
    AddLineAtEnd();  // the first line tells the cell size
    const float view = viewSize()[axis()];
    float s = LineStart(Line(itemTypeStart_)) + contentOffset;
    FillView(s);
    if (fillViewRect && itemTypeEnd_ >= totalCount && LineEnd(Line(itemTypeEnd_ - 1)) < s + view) {
        s = std::max(0.f, LineEnd(Line(itemTypeEnd_ - 1)) - view);
        FillView(s);
    }
    EndRefill(s);
}

void RecyclingList::RefillFromEnd() {
    Change([this] { RefillFromEndNow(); });
}

void RecyclingList::RefillFromEndNow() {
    if (!BeginRefill()) return;
    const int per = std::max(1, contentConstraintCount);
    if (totalCount <= 0) {
        itemTypeStart_ = itemTypeEnd_ = 0;
        EndRefill(0);
        return;
    }
    itemTypeStart_ = itemTypeEnd_ = (totalCount - 1) / per * per;
    AddLineAtEnd();  // the last line tells the cell size
    const float s = std::max(0.f, LineEnd(Line(itemTypeEnd_ - 1)) - viewSize()[axis()]);
    FillView(s);
    EndRefill(s);
}

void RecyclingList::RunDeferred() {
    // Each may defer more from its own callbacks; those run after it, in order.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        auto next = std::move(deferred_[i]);
        next();
    }
    deferred_.clear();
}

int RecyclingList::GetFirstItem(float& offset) const {
    offset = 0;
    const float s = ScrollPosition();
    for (auto& c : shown_)
        if (LineEnd(Line(c.item)) > s) {
            offset = s - LineStart(Line(c.item));
            return c.item;
        }
    return shown_.empty() ? -1 : shown_.back().item;
}

// Searches from the back, so it returns the last cell of its line. The offset is negative when the
// view reaches past that line's end.
int RecyclingList::GetLastItem(float& offset) const {
    offset = 0;
    const float end = ScrollPosition() + viewSize()[axis()];
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (LineStart(Line(it->item)) < end) {
            offset = LineEnd(Line(it->item)) - end;
            return it->item;
        }
    return shown_.empty() ? -1 : shown_.front().item;
}

std::vector<int> RecyclingList::ShownItems() const {
    std::vector<int> out;
    out.reserve(shown_.size());
    for (auto& c : shown_) out.push_back(c.item);
    return out;
}

// The target is clamped to the scroll range, since lines near the end cannot reach the view's
// start; the distance is the one ScrollRoutine will really cover.
float RecyclingList::DistanceToCell(int index) const {
    const float target = std::clamp(LineStart(Line(std::max(0, index))), 0.f, ScrollRange());
    return std::fabs(target - ScrollPosition());
}

// The target is worked out again each frame, so a change of item count or view size on the way is
// followed. Unscaled time keeps it moving while the game's time is slowed or stopped.
Routine<> RecyclingList::ScrollRoutine(int index, float speed) {
    for (;;) {
        const float target = std::clamp(LineStart(Line(std::max(0, index))), 0.f, ScrollRange());
        const float s = ScrollPosition();
        const float step = speed * float(Runtime::Current().clock().unscaledDeltaTime);
        // Snaps when one step would reach or pass the target, which prevents swinging around it:
        // at speed 600 and 0.02 seconds the step is 12, so a remaining 10 is closed at once.
        if (std::fabs(target - s) <= std::max(step, 0.5f)) {
            SetScrollPosition(target);
            co_return;
        }
        SetScrollPosition(s + (target > s ? step : -step));
        co_await NextFrame();
    }
}

void RecyclingList::ScrollToCellAnimated(int index, float speed) {
    StopMovement();
    StartRoutine(ScrollRoutine(index, speed));
}

// Sizes the content every frame, so a changed totalCount reaches it without a refill. That step
// leaves the cells alone; they follow when the content moves.
void RecyclingList::LateUpdate() {
    if (!content) return;
    EnsureLayout();
    UpdateBounds(false);
    UpdateMovement(float(Runtime::Current().clock().unscaledDeltaTime));
}

void RecyclingList::Describe(nlohmann::ordered_json& out) const {
    out["totalCount"] = totalCount;
    out["itemTypeStart"] = itemTypeStart_;
    out["itemTypeEnd"] = itemTypeEnd_;
    const glm::vec2 n = normalizedPosition();
    out["normalizedPosition"] = {n.x, n.y};
    auto& cells = out["cells"] = nlohmann::ordered_json::array();
    for (auto& c : shown_) {
        const SceneObject* obj = c.obj.get();
        if (!obj) continue;
        const auto* group = obj->GetComponent<CanvasGroup>();
        // A cell without a canvas group is reported as fully opaque.
        cells.push_back({{"item", c.item}, {"name", obj->name()}, {"alpha", group ? group->alpha : 1.f}});
    }
}

namespace {
const bool registered = [] {
    RecyclingListFields(Types::Register<RecyclingList>("Engine.UI.RecyclingList"));
    return true;
}();
}  // namespace

}  // namespace Engine::UI
