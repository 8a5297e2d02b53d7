#pragma once
// The event bus: host listeners keyed by integer or by text id, and the scripts' dispatcher.
// Events raised on another thread wait in a locked FIFO; the runtime's main-thread queue empties it
// completely in the next frame.
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/Base.h"
#include "app/ConcurrentQueue.h"
#include "engine/core/Object.h"

namespace Engine {
class MainThreadQueue;
}
namespace Lua {
class State;
}

namespace HostFramework {

// A one-argument listener. Two callbacks are the same listener when their identities match: a host
// callback is its own identity, a script function is identified by the function it wraps.
class EventCallback {
public:
    using Fn = std::function<void(const std::any&)>;
    EventCallback() = default;
    explicit EventCallback(Fn fn) : fn_(std::make_shared<Fn>(std::move(fn))), identity_(fn_.get()) {}
    EventCallback(Fn fn, const void* identity) : fn_(std::make_shared<Fn>(std::move(fn))), identity_(identity) {}

    void operator()(const std::any& param) const {
        if (fn_ && *fn_) (*fn_)(param);
    }
    bool operator==(const EventCallback& o) const { return identity_ == o.identity_; }

private:
    std::shared_ptr<Fn> fn_;
    const void* identity_ = nullptr;
};

class EventManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.EventManager")
public:
    enum class EventTypeEnum { INT = 0, STRING = 1 };
    struct XEvent {
        EventTypeEnum EventType = EventTypeEnum::INT;
        int32_t id = 0;
        std::string strId;
        std::any param;
    };
    using EventId = std::variant<int32_t, std::string>;
    // Forwards every dispatched event to the scripts; installed by the script host while a state
    // exists (EVTM.dispatch) and removed when it closes.
    using ScriptDispatch = std::function<void(const EventId& id, const std::any& param)>;
    static void SetScriptDispatch(ScriptDispatch dispatch);
    // The script host calls these when it has started a state and when it closes it: while
    // attached, every dispatched event is also handed to the state's EVTM.dispatch(id, param).
    static void AttachScripts(Lua::State& state);
    static void DetachScripts();

    void RegisterEvent(int32_t id, EventCallback callback);
    void RegisterEvent(const std::string& id, EventCallback callback);
    void UnregisterEvent(int32_t id, const EventCallback& callback);
    void UnregisterEvent(const std::string& id, const EventCallback& callback);
    // From any thread: synchronous on the main thread, otherwise delivered in the next frame step.
    void DispatchEvent(int32_t id, std::any param = {});
    void DispatchEvent(const std::string& id, std::any param = {});
    // Empties the integer-id listeners only.
    void Clear();
    bool IsMainThread() const { return std::this_thread::get_id() == mainThreadId; }

    EventManager();
    void Awake() override;

private:
    void EnqueueFromOtherThread(XEvent ev);
    // Posts one drain of the FIFO to the main-thread queue unless one is waiting already.
    void ScheduleDrain();
    // Delivers queued events until the FIFO is empty; a listener's error ends it, and what is still
    // queued waits for the next frame.
    void DeliverQueued();

    // A chain is replaced, never changed in place, so a dispatch walks a stable snapshot even when
    // a listener registers or unregisters.
    using Chain = std::shared_ptr<const std::vector<EventCallback>>;
    template <class Key>
    static void Append(std::map<Key, Chain>& map, const Key& id, EventCallback cb);
    template <class Key>
    static void Remove(std::map<Key, Chain>& map, const Key& id, const EventCallback& cb);
    template <class Key>
    void Deliver(std::map<Key, Chain>& map, const Key& id, const std::any& param);

    std::map<int32_t, Chain> _eventMap;
    std::map<std::string, Chain> _strEventMap;
    Framework::ConcurrentQueue<XEvent> _tobeDispatchedEvents;
    std::thread::id mainThreadId = std::this_thread::get_id();
    std::shared_ptr<Engine::MainThreadQueue> mainThreadQueue_;
    Engine::Ref<EventManager> self_{this};  // made here, copied by the posting threads
    std::atomic<bool> drainScheduled_{false};
};

}  // namespace HostFramework
