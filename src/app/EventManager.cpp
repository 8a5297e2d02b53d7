#include "app/EventManager.h"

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

void EventManager::Awake() { mainThreadId = std::this_thread::get_id(); }

template <class Key>
void EventManager::Append(std::map<Key, Chain>& map, const Key& id, EventCallback cb) {
    auto& chain = map[id];
    auto next = chain ? std::make_shared<std::vector<EventCallback>>(*chain) : std::make_shared<std::vector<EventCallback>>();
    next->push_back(std::move(cb));
    chain = std::move(next);
}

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

template <class Key>
void EventManager::Deliver(std::map<Key, Chain>& map, const Key& id, const std::any& param) {
    if (auto it = map.find(id); it != map.end()) {
        Chain chain = it->second;  // keeps the snapshot alive while listeners run
        for (const auto& cb : *chain) cb(param);
    }
    std::shared_ptr<ScriptDispatch> script;
    {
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
    if (!IsMainThread()) {
        _tobeDispatchedEvents.Enqueue(XEvent{EventTypeEnum::INT, id, {}, std::move(param)});
        return;
    }
    Deliver(_eventMap, id, param);
}

void EventManager::DispatchEvent(const std::string& id, std::any param) {
    if (!IsMainThread()) {
        _tobeDispatchedEvents.Enqueue(XEvent{EventTypeEnum::STRING, 0, id, std::move(param)});
        return;
    }
    Deliver(_strEventMap, id, param);
}

void EventManager::Clear() { _eventMap.clear(); }

void EventManager::Update() {
    // Events queued while draining are handled in this same step. A listener's error ends the
    // step; what is still queued waits for the next frame.
    while (auto ev = _tobeDispatchedEvents.Dequeue()) {
        if (ev->EventType == EventTypeEnum::INT) Deliver(_eventMap, ev->id, ev->param);
        else Deliver(_strEventMap, ev->strId, ev->param);
    }
}

}  // namespace HostFramework
