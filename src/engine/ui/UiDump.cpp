#include "engine/ui/UiDump.h"

#include <fstream>

#include "engine/core/Describable.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {

void DumpObject(const SceneObject* o, nlohmann::ordered_json& objects) {
    // A destroyed object drops out together with its whole subtree.
    if (o->IsDestroyed()) return;
    auto* rt = o->GetComponent<RectTransform>();
    if (rt || o->GetComponent<Describable>()) {
        nlohmann::ordered_json e;
        e["path"] = o->Path();
        e["activeSelf"] = o->activeSelf();
        e["activeInHierarchy"] = o->activeInHierarchy();
        if (rt) {
            const Rect r = rt->ScreenRect();
            e["rect"] = {r.min.x, r.min.y, r.size().x, r.size().y};
        }
        auto& list = e["components"] = nlohmann::ordered_json::array();
        for (auto& c : o->components()) {
            if (c->IsDestroyed() || c.get() == rt) continue;
            nlohmann::ordered_json ce;
            ce["type"] = std::string(c->TypeName());
            ce["enabled"] = c->enabled();
            if (auto* d = dynamic_cast<const Describable*>(c.get())) d->Describe(ce);
            list.push_back(std::move(ce));
        }
        objects.push_back(std::move(e));
    }
    // Children are visited even when this object had no entry, so a plain grouping object does not
    // hide the widgets below it.
    for (auto& ch : o->children()) DumpObject(ch.get(), objects);
}

}  // namespace

nlohmann::ordered_json UiDump::Take() {
    CanvasUpdate::RunAll();
    nlohmann::ordered_json out;
    out["format"] = "gameshell-ui";
    out["version"] = 1;
    out["frame"] = Runtime::Current().clock().frameCount;
    // Keep this the last key added: ordered_json stores its keys in a vector, so a later key could
    // move the array and leave the reference dangling.
    auto& objects = out["objects"] = nlohmann::ordered_json::array();
    for (Scene* s : Runtime::Current().scenes().loadedScenes())
        for (auto& r : s->roots()) DumpObject(r.get(), objects);
    return out;
}

bool UiDump::Write(const std::string& file, std::string& error) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot write " + file;
        return false;
    }
    f << Take().dump(2) << '\n';
    // Flushing brings out errors of buffered writes before the check below.
    f.flush();
    if (!f) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

namespace {
struct Arranged {
    std::string file;
    int64_t frame = 0;
    bool done = true;
    int pump = 0;
};
Arranged& Pending() {
    static Arranged a;
    return a;
}
void WritePending() {
    auto& a = Pending();
    if (a.done) return;
    // Set before writing, so a failed dump is logged once and not tried again on the next frame.
    a.done = true;
    std::string error;
    if (!UiDump::Write(a.file, error)) Log::Error("dump-ui: " + error);
}
}  // namespace

void UiDump::Arrange(const std::string& file, int64_t frame) {
    auto& a = Pending();
    a = Arranged{file, frame, false, 0};
    if (frame > 0)
        a.pump = Runtime::Current().AddFramePump([] {
            auto& p = Pending();
            if (!p.done && Runtime::Current().clock().frameCount >= p.frame) WritePending();
        });
}

void UiDump::AtEnd() {
    WritePending();
    auto& a = Pending();
    if (a.pump) Runtime::Current().RemoveFramePump(a.pump);
    a.pump = 0;
}

}  // namespace Engine::UI
