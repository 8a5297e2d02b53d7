/*
 * Dispatches a message by name to its registered command or, when there is none, to the views
 * subscribed to that name. Registration and dispatch guard both maps with m_syncRoot, and the
 * calls themselves are made after the lock is released. Views are held as raw pointers that the
 * Controller does not own, so a view's entry has to be removed when the view goes away.
 */
#include "app/Controller.h"

#include <algorithm>
#include <atomic>

namespace HostFramework {

std::mutex Controller::m_staticSyncRoot;

namespace {
std::atomic<Controller*> g_instance{nullptr};
}

Controller& Controller::Instance() {
    if (auto* c = g_instance.load()) return *c;
    std::lock_guard lock(m_staticSyncRoot);
    // Checked again under the lock, because another thread may have created the instance while
    // this one waited.
    if (!g_instance.load()) {
        // The constructor is protected, so a local derived type is what makes the object.
        struct Made : Controller {};
        g_instance = new Made();  // lives for the process
    }
    return *g_instance.load();
}

Controller::Controller() { InitializeController(); }

void Controller::InitializeController() {
    m_commandMap.clear();
    m_viewCmdMap.clear();
}

void Controller::RegisterCommand(const std::string& messageName, CommandType commandType) {
    std::lock_guard lock(m_syncRoot);
    m_commandMap[messageName] = std::move(commandType);
}

bool Controller::HasCommand(const std::string& messageName) {
    std::lock_guard lock(m_syncRoot);
    return m_commandMap.count(messageName) > 0;
}

void Controller::RemoveCommand(const std::string& messageName) {
    std::lock_guard lock(m_syncRoot);
    m_commandMap.erase(messageName);
}

void Controller::RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) {
    std::lock_guard lock(m_syncRoot);
    auto it = std::find_if(m_viewCmdMap.begin(), m_viewCmdMap.end(), [view](auto& e) { return e.first == view; });
    // A view has one entry. Later calls add just the names it lacks: {"A"} followed by {"A", "B"}
    // leaves A, B.
    if (it == m_viewCmdMap.end()) {
        m_viewCmdMap.emplace_back(view, commandNames);
        return;
    }
    for (auto& n : commandNames)
        if (std::find(it->second.begin(), it->second.end(), n) == it->second.end()) it->second.push_back(n);
}

void Controller::RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) {
    std::lock_guard lock(m_syncRoot);
    auto it = std::find_if(m_viewCmdMap.begin(), m_viewCmdMap.end(), [view](auto& e) { return e.first == view; });
    if (it == m_viewCmdMap.end()) return;
    for (auto& n : commandNames) {
        auto pos = std::find(it->second.begin(), it->second.end(), n);
        // The entry stays even when its last name is gone, so the view keeps its place in the
        // order.
        if (pos != it->second.end()) it->second.erase(pos);
    }
}

void Controller::ForgetView(IView* view) {
    std::lock_guard lock(m_syncRoot);
    std::erase_if(m_viewCmdMap, [view](auto& e) { return e.first == view; });
}

void Controller::ExecuteCommand(IMessage& message) {
    CommandType command;
    std::vector<IView*> views;
    {
        // The lock covers only the copying. std::mutex is not recursive, so a command or view that
        // registers something while handling the message would deadlock if it were still held.
        std::lock_guard lock(m_syncRoot);
        if (auto it = m_commandMap.find(message.Name()); it != m_commandMap.end()) {
            command = it->second;
        } else {
            for (auto& [view, names] : m_viewCmdMap)
                if (std::find(names.begin(), names.end(), message.Name()) != names.end()) views.push_back(view);
        }
    }
    if (command) {
        if (auto obj = command()) obj->Execute(message);
        return;
    }
    for (IView* v : views) v->OnMessage(message);
}

}  // namespace HostFramework
