#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {

struct Hit {
    SceneObject* obj;
    int sortingOrder;
    size_t drawIndex;
};

// One enabled group with blocksRaycasts off anywhere upward is enough; a nested group that has it
// on does not override it.
bool BlockedByGroup(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->blocksRaycasts) return true;
    return false;
}

// Parents are numbered before their children. The index is shared by reference across all roots
// and scenes, so it is unique, while order is passed by value, so a nested canvas changes it only
// for its own subtree.
void Collect(SceneObject* o, glm::vec2 p, int order, size_t& index, std::vector<Hit>& hits) {
    if (!o->activeInHierarchy()) return;
    if (auto* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) order = c->sortingOrder;
    ++index;
    if (auto* g = o->GetComponent<Graphic>(); g && g->isActiveAndEnabled() && g->raycastTarget) {
        if (auto* rt = o->GetComponent<RectTransform>(); rt && rt->ScreenRect().Contains(p) && !BlockedByGroup(o))
            hits.push_back({o, order, index});
    }
    for (auto& ch : o->children()) Collect(ch.get(), p, order, index, hits);
}

Button* ButtonUpward(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* b = o->GetComponent<Button>()) return b;
    return nullptr;
}


// Matches parts[i...] below o, with backtracking. "..." stands for zero or more levels: A/.../B
// finds B directly under A first, then B deeper down.
SceneObject* FindMatch(SceneObject* o, const std::vector<std::string>& parts, size_t i) {
    if (i == parts.size()) return o;
    if (parts[i] == "...") {
        if (auto* f = FindMatch(o, parts, i + 1)) return f;
        for (auto& ch : o->children())
            if (auto* f = FindMatch(ch.get(), parts, i)) return f;
        return nullptr;
    }
    for (auto& ch : o->children())
        if (ch->name() == parts[i] && !ch->IsDestroyed())
            if (auto* f = FindMatch(ch.get(), parts, i + 1)) return f;
    return nullptr;
}

}  // namespace

std::vector<SceneObject*> EventSystem::RaycastAll(glm::vec2 p) {
    std::vector<Hit> hits;
    size_t index = 0;
    for (Scene* s : Runtime::Current().scenes().loadedScenes())
        for (auto& r : s->roots()) Collect(r.get(), p, 0, index, hits);
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.drawIndex > b.drawIndex;
    });
    std::vector<SceneObject*> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(h.obj);
    return out;
}

// Only the topmost hit counts: a raycast target without a Button at or above it takes the click,
// and the answer is false even if a button lies underneath.
bool EventSystem::ClickAt(glm::vec2 p) {
    auto hits = RaycastAll(p);
    if (hits.empty()) return false;
    Button* b = ButtonUpward(hits.front());
    return b && b->Press();
}

bool EventSystem::Click(SceneObject* obj) {
    if (!obj || !obj->activeInHierarchy()) return false;
    Button* b = ButtonUpward(obj);
    return b && b->Press();
}

SceneObject* EventSystem::FindByPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        // Empty parts are dropped, so "/A//B/" reads as A, B.
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (parts.empty()) return nullptr;
    // The first part names a loaded object anywhere (usually a root, "LoadingBg" below the canvas).
    std::function<SceneObject*(SceneObject*)> search = [&](SceneObject* o) -> SceneObject* {
        if (o->IsDestroyed()) return nullptr;
        // When the rest of the path fails here, the search still goes on below for another object
        // of that name. A leading "..." is compared as a plain name.
        if (o->name() == parts[0])
            if (auto* f = FindMatch(o, parts, 1)) return f;
        for (auto& ch : o->children())
            if (auto* f = search(ch.get())) return f;
        return nullptr;
    };
    for (Scene* s : Runtime::Current().scenes().loadedScenes())
        for (auto& r : s->roots())
            if (auto* f = search(r.get())) return f;
    return nullptr;
}

}  // namespace Engine::UI
