#pragma once
// The scripts' recycling list: the list with an entrance animation for its cells, refills queued for
// the end of the frame, a correction for refills near the end of the list, and a value-changed
// callback for the scripts.
#include <functional>
#include <vector>

#include "engine/ui/RecyclingList.h"
#include "lua/Ref.h"

namespace HostFramework {

class GroupAnim;

class RecyclingListView : public Engine::UI::RecyclingList {
    ENGINE_TYPE_NAME("HostFramework.RecyclingListView")
public:
    Engine::Ref<GroupAnim> animPlayer;
    std::vector<std::function<void()>> refillActions;
    std::function<void()> animPlay;
    bool firstEnable = false;
    Lua::Function onValueChanged;  // receives the normalized position

    void Awake() override;
    // The end-of-frame step: bounds, queued refills, movement, then the armed entrance.
    void LateUpdate() override;

    // Arms the entrance for the next end-of-frame step.
    void doAnim();
    void PlayEnterAnimation();
    // Nothing while a scene is edited. `needAnim` is kept for the scripts' calls; the entrance runs
    // only through doAnim and PlayEnterAnimation.
    void RefillCells(int startItem = 0, bool fillViewRect = false, float contentOffset = 0, bool needCorrect = false,
                     bool needAnim = true);
    void ScrollToCell(int index, float speed);
    void ScrollToCellWithinTime(int index, float time);
    void SrollToCell(int index, float speed) { ScrollToCell(index, speed); }
    void SrollToCellWithinTime(int index, float time) { ScrollToCellWithinTime(index, time); }
    // After the scripts changed the item count; nothing on the plain list.
    virtual void RefreshDelCell(int curCount);

protected:
    void OnValueChanged(glm::vec2 normalized) override;

private:
    void RefillCellsNow(int startItem, bool fillViewRect, float contentOffset, bool needCorrect);
    bool ValidIndex(int index) const;
    void QueueRefill(int index);
};

}  // namespace HostFramework
