#include "ui/input/RegexEventHandler.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/util/VectorColorJson.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/styled/LinkText.h"

namespace HostFramework {

void RegexEventHandler::Start() {
    if (!text) text = gameObject()->GetComponent<LinkText>();
    if (!text) {
        // Nothing to bind to: the handler stays idle rather than failing its first frame.
        Engine::Log::Warning("RegexEventHandler on " + gameObject()->name() + " has no link text");
        return;
    }
    Register();
}

void RegexEventHandler::Refresh() {
    LinkText* t = text.get();
    if (!t) {
        Engine::Log::Warning("RegexEventHandler on " + gameObject()->name() + " has no link text");
        return;
    }
    t->RemoveAllRegex();
    Register();
    t->SetVerticesDirty();
}

void RegexEventHandler::Register() {
    Engine::Ref<RegexEventHandler> self(this);
    text->AddRegex(Reg, color, [self](const std::string& matched) {
        // No handler: the click on the link is skipped.
        if (self && self->clickHandler) self->clickHandler.Call(matched);
    });
}

namespace {
const bool registered = [] {
    Engine::Types::Register<RegexEventHandler>("HostFramework.RegexEventHandler")
        .Field("text", &RegexEventHandler::text)
        .Field("Reg", &RegexEventHandler::Reg)
        .Field("color", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext&) {
            static_cast<RegexEventHandler&>(c).color = Engine::ReadColor(v);
        });
    return true;
}();

Lua::Registration reg([] {
    using R = RegexEventHandler;
    Lua::Class<R>("HostFramework.RegexEventHandler")
        .Base<Engine::Component>()
        .Method("Refresh", &R::Refresh)
        .Property("text", [](R& r) { return r.text.get(); }, [](R& r, LinkText* t) { r.text = t; })
        .Property("Reg", &R::Reg)
        .Property("color", &R::color)
        .Property("clickHandler", &R::clickHandler);
});
}  // namespace

}  // namespace HostFramework
