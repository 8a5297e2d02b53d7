#include "app/Facade.h"

#include "app/Controller.h"
#include "engine/Component.h"
#include "engine/Runtime.h"

namespace HostFramework {

namespace {
uint64_t g_registryGeneration = 0;
Engine::Ref<Engine::SceneObject> m_GameManager;
}  // namespace

// The registry belongs to the engine runtime that holds the managers; a new runtime (a test) starts
// with an empty one.
std::map<std::string, Engine::Ref<Engine::Object>>& Facade::Managers() {
    static std::map<std::string, Engine::Ref<Engine::Object>> m_Managers;
    if (Engine::Runtime::Exists()) {
        uint64_t gen = Engine::Runtime::Current().generation();
        if (gen != g_registryGeneration) {
            g_registryGeneration = gen;
            m_Managers.clear();
            m_GameManager.reset();
        }
    }
    return m_Managers;
}

Engine::Object* Facade::Lookup(const std::string& name) {
    auto& m = Managers();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

bool Facade::Registered(const std::string& name) { return Managers().count(name) > 0; }

void Facade::AddManager(const std::string& name, Engine::Object* obj) { Managers().emplace(name, Engine::Ref<Engine::Object>(obj)); }

void Facade::RemoveManager(const std::string& name) {
    auto& m = Managers();
    auto it = m.find(name);
    if (it == m.end()) return;
    if (auto* c = dynamic_cast<Engine::Component*>(it->second.get())) Engine::Destroy(c);
    m.erase(it);
}

void Facade::RemoveAllManger() { Managers().clear(); }

Engine::SceneObject* Facade::AppGameManager() {
    Managers();  // drops a cache of an older runtime
    if (!m_GameManager) m_GameManager = Engine::Ref<Engine::SceneObject>(Engine::Runtime::Current().FindObject("GameManager"));
    return m_GameManager.get();
}

void Facade::InitFramework() {
    if (!m_controller) m_controller = &Controller::Instance();
}

void Facade::RegisterCommand(const std::string& name, CommandType commandType) {
    m_controller->RegisterCommand(name, std::move(commandType));
}
void Facade::RemoveCommand(const std::string& name) { m_controller->RemoveCommand(name); }
bool Facade::HasCommand(const std::string& name) { return m_controller->HasCommand(name); }

void Facade::RegisterMultiCommand(CommandType commandType, const std::vector<std::string>& names) {
    for (auto& n : names) RegisterCommand(n, commandType);
}

void Facade::RemoveMultiCommand(const std::vector<std::string>& names) {
    for (auto& n : names) RemoveCommand(n);
}

void Facade::SendMessageCommand(const std::string& name, std::any body) {
    Message message(name, std::move(body));
    m_controller->ExecuteCommand(message);
}

}  // namespace HostFramework
