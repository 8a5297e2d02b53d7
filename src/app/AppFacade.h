#pragma once
// The process-wide facade: starts the shell by registering the managers and entering the first
// process state.
#include "app/Facade.h"
#include "app/ManagerName.h"
#include "app/Wired.h"
#include "lua/HostClass.h"

namespace HostFramework {

class GameManager;
class ResourceManager;
class EventManager;
class TcpManager;
class VersionManager;
class AppleSignInManager;

class AppFacade : public Facade {
public:
    static AppFacade& Instance();
    AppFacade();

    void StartUp();
    // Registers every subsystem's managers in order and enters the first state.
    static inline Wired<void(AppFacade&)> startUp{"AppFacade.StartUp"};

    template <class T = HostFramework::GameManager>
    static T* gameManager() { return Instance().GetManager<T>(ManagerName::Game); }
    template <class T = HostFramework::ResourceManager>
    static T* resourceManager() { return Instance().GetManager<T>(ManagerName::Resource); }
    template <class T = HostFramework::EventManager>
    static T* eventManager() { return Instance().GetManager<T>(ManagerName::Event); }
    template <class T = HostFramework::TcpManager>
    static T* tcpManager() { return Instance().GetManager<T>(ManagerName::TCP); }
    template <class T = HostFramework::VersionManager>
    static T* versionManager() { return Instance().GetManager<T>(ManagerName::Version); }
    template <class T = HostFramework::AppleSignInManager>
    static T* appleSignInManager() { return Instance().GetManager<T>(ManagerName::AppleSignIn); }
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::AppFacade);
