#include "app/EventManager.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Runtime.h"

#include "app/ScriptValue.h"
#include "lua/Lua.h"

#include <algorithm>
#include <mutex>

namespace HostFramework {

namespace {
std::mutex g_scriptLock;
std::shared_ptr<EventManager::ScriptDispatch> g_script;
}  // namespace

void EventManager::SetScriptDispatch(ScriptDispatch dispatch) {
    std::lock_guard<std::mutex> lock(g_scriptLock);
    g_script = dispatch ? std::make_shared<ScriptDispatch>(std::move(dispatch)) : nullptr;
}

EventManager::EventManager() {
    if (Engine::Runtime::Exists()) mainThreadQueue_ = Engine::Runtime::Current().mainThreadQueue();
}

void EventManager::Awake() { mainThreadId = std::this_thread::get_id(); }

// Copies the chain, adds to the copy and swaps it in, so a listener registered during a dispatch
// of the same id first runs at the next one. The same callback may be added twice and then runs
// twice.
template <class Key>
void EventManager::Append(std::map<Key, Chain>& map, const Key& id, EventCallback cb) {
    auto& chain = map[id];
    auto next = chain ? std::make_shared<std::vector<EventCallback>>(*chain) : std::make_shared<std::vector<EventCallback>>();
    next->push_back(std::move(cb));
    chain = std::move(next);
}

// Takes out one listener per call, the latest with the same identity. In the chain A, B, A the
// reverse search stops at the last A, its distance to rend is 3, and index 2 is erased, which
// leaves A, B. An unknown id or listener changes nothing.
template <class Key>
void EventManager::Remove(std::map<Key, Chain>& map, const Key& id, const EventCallback& cb) {
    auto it = map.find(id);
    if (it == map.end()) return;
    const auto& chain = *it->second;
    auto last = std::find(chain.rbegin(), chain.rend(), cb);
    if (last == chain.rend()) return;
    auto next = std::make_shared<std::vector<EventCallback>>(chain);
    next->erase(next->begin() + (std::distance(last, chain.rend()) - 1));
    if (next->empty()) map.erase(it);
    else it->second = std::move(next);
}

// A listener that throws ends the delivery: the listeners after it and the script dispatcher do
// not get the event.
template <class Key>
void EventManager::Deliver(std::map<Key, Chain>& map, const Key& id, const std::any& param) {
    if (auto it = map.find(id); it != map.end()) {
        Chain chain = it->second;  // keeps the snapshot alive while listeners run
        for (const auto& cb : *chain) cb(param);
    }
    std::shared_ptr<ScriptDispatch> script;
    {
        // The pointer is copied under the lock and called outside it, because a dispatcher may
        // dispatch again and come back here, and one thread cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(g_scriptLock);
        script = g_script;
    }
    if (script) (*script)(EventId(id), param);
}

void EventManager::RegisterEvent(int32_t id, EventCallback callback) { Append(_eventMap, id, std::move(callback)); }
void EventManager::RegisterEvent(const std::string& id, EventCallback callback) {
    Append(_strEventMap, id, std::move(callback));
}
void EventManager::UnregisterEvent(int32_t id, const EventCallback& callback) { Remove(_eventMap, id, callback); }
void EventManager::UnregisterEvent(const std::string& id, const EventCallback& callback) {
    Remove(_strEventMap, id, callback);
}

void EventManager::DispatchEvent(int32_t id, std::any param) {
    if (!IsMainThread()) return EnqueueFromOtherThread(XEvent{EventTypeEnum::INT, id, {}, std::move(param)});
    Deliver(_eventMap, id, param);
}

void EventManager::DispatchEvent(const std::string& id, std::any param) {
    if (!IsMainThread()) return EnqueueFromOtherThread(XEvent{EventTypeEnum::STRING, 0, id, std::move(param)});
    Deliver(_strEventMap, id, param);
}

void EventManager::Clear() { _eventMap.clear(); }

void EventManager::EnqueueFromOtherThread(XEvent ev) {
    // Queued before the drain is scheduled; the other way round, a drain could run in between,
    // find nothing and leave this event waiting without one.
    _tobeDispatchedEvents.Enqueue(std::move(ev));
    ScheduleDrain();
}

void EventManager::ScheduleDrain() {
    // The exchange lets one caller post: of three events queued before a drain starts, the first
    // sees false and posts, the other two see true and return.
    if (drainScheduled_.exchange(true) || !mainThreadQueue_) return;
    mainThreadQueue_->Post([self = self_] {
        if (self) self->DeliverQueued();
    });
}

void EventManager::DeliverQueued() {
    // Cleared before the FIFO is read: an event queued from here on either is read below or posts
    // a drain of its own. Events queued while draining are handled in this same step.
    drainScheduled_.store(false);
    const bool completed = Engine::Guard([this] {
        while (auto ev = _tobeDispatchedEvents.Dequeue()) {
            if (ev->EventType == EventTypeEnum::INT) Deliver(_eventMap, ev->id, ev->param);
            else Deliver(_strEventMap, ev->strId, ev->param);
        }
    });
    if (!completed) ScheduleDrain();  // posted during the drain: it runs in the next frame
}

}  // namespace HostFramework

// ---- scripts ----

namespace HostFramework {

namespace {

void PushEventId(lua_State* L, const EventManager::EventId& id) {
    if (auto* i = std::get_if<int32_t>(&id))
        lua_pushnumber(L, lua_Number(*i));
    else {
        const auto& s = std::get<std::string>(id);
        lua_pushlstring(L, s.data(), s.size());
    }
}

// A script function as a listener; it is identified by the function, so the same function
// registered twice is one listener twice and unregisters one copy at a time.
EventCallback ScriptListener(const Lua::Function& fn) {
    lua_State* L = fn.Push();
    if (!L) throw Engine::ArgumentError("the event listener is not a function");
    // The address of the Lua function itself, so a script must unregister with the same function
    // value it registered; a new closure with the same body does not match.
    const void* identity = lua_topointer(L, -1);
    lua_pop(L, 1);
    return EventCallback(
        [fn](const std::any& param) {
            lua_State* s = fn.L();
            if (!s) return;  // its state was closed: skipped without a message
            fn.Call(ScriptValue::ToScript(s, param));
        },
        identity);
}

// Makes a key for comparison only: Remove looks at the identity alone, so the callable stays empty
// and would do nothing if it were called.
EventCallback ScriptListenerKey(const Lua::Function& fn) {
    lua_State* L = fn.Push();
    if (!L) return EventCallback();
    const void* identity = lua_topointer(L, -1);
    lua_pop(L, 1);
    return EventCallback(EventCallback::Fn{}, identity);
}

}  // namespace

void EventManager::AttachScripts(Lua::State& state) {
    std::shared_ptr<Lua::Core> core = state.core();
    SetScriptDispatch([core](const EventId& id, const std::any& param) {
        if (!core->open.load(std::memory_order_acquire)) return;
        lua_State* L = core->L;
        const int base = lua_gettop(L);
        lua_checkstack(L, 6);
        lua_getglobal(L, "EVTM");
        if (!lua_istable(L, -1)) {
            lua_settop(L, base);
            return;
        }
        Lua::detail::ProtectedGetField(L, base + 1, "dispatch");
        if (!lua_isfunction(L, -1)) {
            lua_settop(L, base);  // no dispatcher: skipped silently
            return;
        }
        // With base 5, EVTM sits at 6 and dispatch at 7. Removing 6 moves dispatch down to 6, and
        // the id and the parameter follow at 7 and 8, which is the layout ProtectedCall is given
        // with base and two arguments.
        lua_remove(L, base + 1);
        PushEventId(L, id);
        ScriptValue::ToScript(L, param).Push(L);
        // Puts the stack top back to base when the call returns and also when it throws.
        struct Restore {
            lua_State* L;
            int top;
            ~Restore() { lua_settop(L, top); }
        } restore{L, base};
        Lua::detail::ProtectedCall(L, base, 2, 0);  // its error reaches the dispatching caller
    });
}

void EventManager::DetachScripts() { SetScriptDispatch(nullptr); }

static Lua::Registration reg([] {
    using Self = EventManager;
    Lua::Class<EventManager>("HostFramework.EventManager")
        .Base<Manager>()
        .Method("RegisterEvent", [](Self& m, int32_t id, Lua::Function fn) { m.RegisterEvent(id, ScriptListener(fn)); })
        .Method("RegisterEvent",
                [](Self& m, const std::string& id, Lua::Function fn) { m.RegisterEvent(id, ScriptListener(fn)); })
        .Method("UnregisterEvent",
                [](Self& m, int32_t id, Lua::Function fn) { m.UnregisterEvent(id, ScriptListenerKey(fn)); })
        .Method("UnregisterEvent",
                [](Self& m, const std::string& id, Lua::Function fn) { m.UnregisterEvent(id, ScriptListenerKey(fn)); })
        .Method("DispatchEvent", [](Self& m, int32_t id) { m.DispatchEvent(id); })
        .Method("DispatchEvent", [](Self& m, const std::string& id) { m.DispatchEvent(id); })
        .Method("DispatchEvent",
                [](Self& m, int32_t id, Lua::Value param) { m.DispatchEvent(id, ScriptValue::FromScript(param)); })
        .Method("DispatchEvent", [](Self& m, const std::string& id, Lua::Value param) {
            m.DispatchEvent(id, ScriptValue::FromScript(param));
        })
        .Method("Clear", &EventManager::Clear)
        .Property("IsMainThread", [](Self& m) { return m.IsMainThread(); });
});

}  // namespace HostFramework
