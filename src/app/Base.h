#pragma once
// Component bases of the framework: Base caches the managers it uses, Manager is the base of every
// registered manager, View receives facade messages.
#include <string>
#include <vector>

#include "app/ManagerName.h"
#include "app/Message.h"
#include "engine/core/Component.h"

namespace HostFramework {

class AppFacade;
class LuaManager;
class ResourceManager;
class SoundManager;
class ThreadManager;
class NetworkManager;

class Base : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.Base")
public:
    AppFacade& facade();

    // Cached managers, looked up again while the cache is empty or names a destroyed component. Their
    // types are complete only where a caller includes their headers, hence the template form.
    template <class T = HostFramework::LuaManager>
    T* LuaManager() { return Cached<T>(m_LuaMgr, ManagerName::Lua); }
    template <class T = HostFramework::ResourceManager>
    T* ResManager() { return Cached<T>(m_ResMgr, ManagerName::Resource); }
    template <class T = HostFramework::SoundManager>
    T* SoundManager() { return Cached<T>(m_SoundMgr, ManagerName::Sound); }
    template <class T = HostFramework::ThreadManager>
    T* ThreadManager() { return Cached<T>(m_ThreadMgr, ManagerName::Thread); }
    template <class T = HostFramework::NetworkManager>
    T* NetworkManager() { return Cached<T>(m_NetworkMgr, ManagerName::Network); }

    void RegisterMessage(IView* view, const std::vector<std::string>& messages);
    void RemoveMessage(IView* view, const std::vector<std::string>& messages);

private:
    template <class T>
    T* Cached(Engine::Ref<Engine::Object>& cache, const char* name) {
        if (!cache) cache = Engine::Ref<Engine::Object>(LookupManager(name));
        return dynamic_cast<T*>(cache.get());
    }
    static Engine::Object* LookupManager(const char* name);

    AppFacade* m_Facade = nullptr;
    Engine::Ref<Engine::Object> m_LuaMgr, m_ResMgr, m_SoundMgr, m_ThreadMgr, m_NetworkMgr;
};

class IManager {
public:
    virtual ~IManager() = default;
};

class Manager : public Base, public IManager {
    ENGINE_TYPE_NAME("HostFramework.Manager")
public:
    void Start() override {}
    void Update() override {}
};

class View : public Base, public IView {
    ENGINE_TYPE_NAME("HostFramework.View")
public:
    ~View() override;
    void OnMessage(IMessage&) override {}
};

}  // namespace HostFramework
