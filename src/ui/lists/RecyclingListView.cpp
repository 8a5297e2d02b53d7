#include "ui/lists/RecyclingListView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/CanvasGroup.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/input/ComponentAccess.h"
#include "ui/lists/EnterAnimDefault.h"
#include "ui/lists/EnterAnimFade.h"
#include "ui/lists/GroupAnim.h"

namespace HostFramework {

void RecyclingListView::Awake() {
    Engine::SceneObject* self = gameObject();
    // The entrance goes on the object first, so the group takes it at its creation.
    if (!self->GetComponent<EnterAnim>()) {
        if (contentConstraintCount > 1) self->AddComponent<EnterAnimFade>();
        else self->AddComponent<EnterAnimDefault>();
    }
    auto* player = self->AddComponent<GroupAnim>();
    player->initPlay = false;
    animPlayer = player;
}

void RecyclingListView::doAnim() {
    animPlay = [this] { PlayEnterAnimation(); };
}

void RecyclingListView::PlayEnterAnimation() {
    auto* c = content.get();
    if (!c) throw Engine::NullReference("PlayEnterAnimation: no content");
    Engine::SceneObject* contentObj = c->gameObject();
    GetOrAdd<Engine::UI::CanvasGroup>(contentObj)->alpha = contentObj->childCount() == 0 ? 0.f : 1.f;
    GroupAnim* player = animPlayer.get();
    if (!player) throw Engine::NullReference("PlayEnterAnimation: no animPlayer");
    player->root = contentObj;
    player->StopAllAnimation();
    player->RunAnim();
}

void RecyclingListView::LateUpdate() {
    if (!content) return;
    EnsureLayout();
    if (firstEnable) {
        UpdateBounds(false);
    } else if (totalCount < 1) {
        UpdateBounds(false);
    } else {
        // A list given its count but no refill yet fills its view by itself, once.
        if (ContentBoundsEmpty() || itemTypeEnd() <= 1) UpdateBounds(true);
        firstEnable = true;
    }
    if (!refillActions.empty()) {
        // A refill may queue another; that one waits for the next step.
        auto actions = std::move(refillActions);
        refillActions.clear();
        for (auto& a : actions) a();
    }
    UpdateMovement(float(Engine::Runtime::Current().clock().unscaledDeltaTime));
    if (animPlay) {
        auto play = std::move(animPlay);
        animPlay = nullptr;
        play();
    }
}

void RecyclingListView::RefillCells(int startItem, bool fillViewRect, float contentOffset, bool needCorrect, bool /*needAnim*/) {
    // While a scene is edited the list keeps the cells it has.
    if (!Engine::GetApp().isPlaying) return;
    // The correction reads the cells in view: from a cell's callback it waits for the running change.
    Change([=, this] { RefillCellsNow(startItem, fillViewRect, contentOffset, needCorrect); });
}

void RecyclingListView::RefillCellsNow(int startItem, bool fillViewRect, float contentOffset, bool needCorrect) {
    auto* c = content.get();
    if (needCorrect && c && c->gameObject()->childCount() > 0) {
        const float size = FirstCellSize();
        // A cell of no size says nothing about how many fit.
        if (size > 0) {
            const float view = viewSize()[axis()];
            const int per = std::max(1, contentConstraintCount);
            const float fit = view / size * float(per);
            // Start and count are the scripts' numbers: their difference and the step back are
            // worked out wide, so neither overflows.
            if (fit > float(int64_t(totalCount) - startItem)) {
                if (totalCount % per == 0) {
                    Engine::Log::Info("in RefillCellsFromEnd");
                    RefillFromEnd();
                    return;
                }
                Engine::Log::Info("out RefillCellsFromEnd");
                const double back = std::trunc((double(view) / size - 1.0) * per);
                startItem = int(std::max(0.0, double(startItem) - back));
            }
        }
    }
    Refill(startItem, fillViewRect, contentOffset);
}

bool RecyclingListView::ValidIndex(int index) const {
    if (totalCount >= 0 && (index < 0 || index >= totalCount)) {
        Engine::Log::Error("invalid index " + std::to_string(index));
        return false;
    }
    return true;
}

void RecyclingListView::QueueRefill(int index) {
    refillActions.push_back([this, index] { RefillCells(index, false, 0, true, false); });
}

void RecyclingListView::ScrollToCell(int index, float speed) {
    if (!ValidIndex(index)) return;
    StopAllRoutines();
    if (speed <= 0) {
        QueueRefill(index);
        return;
    }
    ScrollToCellAnimated(index, speed);
}

void RecyclingListView::ScrollToCellWithinTime(int index, float time) {
    if (!ValidIndex(index)) return;
    StopAllRoutines();
    if (time <= 0) {
        QueueRefill(index);
        return;
    }
    ScrollToCellAnimated(index, DistanceToCell(index) / time);
}

void RecyclingListView::RefreshDelCell(int) {}

void RecyclingListView::OnValueChanged(glm::vec2 normalized) {
    if (onValueChanged) onValueChanged.Call(normalized);
}

namespace {
const bool registered = [] {
    using L = RecyclingListView;
    Engine::UI::RecyclingListFields(Engine::Types::Register<L>("HostFramework.RecyclingListView"));
    return true;
}();

Lua::Registration reg([] {
    using L = RecyclingListView;
    Lua::Class<L>("HostFramework.RecyclingListView")
        .Base<Engine::UI::RecyclingList>()
        .Method("doAnim", &L::doAnim)
        .Method("PlayEnterAnimation", &L::PlayEnterAnimation)
        // The scripts leave out trailing arguments for the same defaults as the member's.
        .Method("RefillCells",
                [](L& l, std::optional<int> start, std::optional<bool> fill, std::optional<float> offset,
                   std::optional<bool> correct, std::optional<bool> anim) {
                    l.RefillCells(start.value_or(0), fill.value_or(false), offset.value_or(0.f), correct.value_or(false),
                                  anim.value_or(true));
                })
        .Method("ScrollToCell", &L::ScrollToCell)
        .Method("ScrollToCellWithinTime", &L::ScrollToCellWithinTime)
        .Method("RefreshDelCell", &L::RefreshDelCell)
        .Property("onValueChanged", &L::onValueChanged);
});
}  // namespace

}  // namespace HostFramework
