#include "engine/ui/CanvasUpdate.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

namespace Engine::UI {

namespace {

// Runs fn on the live components of kind T, without collecting them first (this runs every frame).
template <class T, class Fn>
void Each(SceneObject* o, Fn fn) {
    // The size is read again on each turn, so a component added by fn is still visited.
    for (size_t i = 0; i < o->components().size(); ++i)
        if (auto* t = dynamic_cast<T*>(o->components()[i].get()); t && !t->IsDestroyed() && t->isActiveAndEnabled()) fn(*t);
}

void Layout(SceneObject* o) {
    for (auto& ch : o->children())
        if (ch->activeSelf() && !ch->IsDestroyed()) Layout(ch.get());
    Each<ContentSizeFitter>(o, [](ContentSizeFitter& f) { f.SetLayout(); });
    Each<HorizontalOrVerticalLayoutGroup>(o, [](HorizontalOrVerticalLayoutGroup& g) { g.SetLayout(); });
}

void Graphics(SceneObject* o) {
    Each<Graphic>(o, [](Graphic& g) {
        if (g.IsDirty()) g.Rebuild();
    });
    for (auto& ch : o->children())
        if (ch->activeSelf() && !ch->IsDestroyed()) Graphics(ch.get());
}

}  // namespace

void CanvasUpdate::Run(SceneObject* root) {
    // Checks the ancestors once, here; the descent then needs only each child's activeSelf.
    if (!root || root->IsDestroyed() || !root->activeInHierarchy()) return;
    Layout(root);
    Graphics(root);
}

void CanvasUpdate::RunAll() {
    for (Scene* s : Runtime::Current().scenes().loadedScenes())
        for (auto& r : s->roots()) Run(r.get());
}

}  // namespace Engine::UI
