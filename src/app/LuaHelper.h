#pragma once
// Static manager getters for the scripts, and the class lookup by full name.
#include <string>

#include "app/AppFacade.h"
#include "app/ManagerName.h"
#include "engine/core/Types.h"
#include "lua/HostClass.h"

namespace HostFramework {

// Declarations are enough for the default template arguments below, which keeps the managers'
// headers out of this one.
class LuaManager;
class SoundManager;
class ThreadManager;
class DatabaseManager;
class ReportErrorManager;

// The getters are templates so that GetManager is instantiated only where one is called. Just that
// caller then has to include the manager's full header.
class LuaHelper {
public:
    // A caller may name another class for T, but the lookup still goes by the manager name alone.
    template <class T = HostFramework::ResourceManager>
    static T* GetResManager() { return AppFacade::Instance().GetManager<T>(ManagerName::Resource); }
    template <class T = HostFramework::SoundManager>
    static T* GetSoundManager() { return AppFacade::Instance().GetManager<T>(ManagerName::Sound); }
    template <class T = HostFramework::ThreadManager>
    static T* GetThreadManager() { return AppFacade::Instance().GetManager<T>(ManagerName::Thread); }
    template <class T = HostFramework::GameManager>
    static T* GetGameManager() { return AppFacade::Instance().GetManager<T>(ManagerName::Game); }
    template <class T = HostFramework::EventManager>
    static T* GetEventManager() { return AppFacade::Instance().GetManager<T>(ManagerName::Event); }
    template <class T = HostFramework::TcpManager>
    static T* GetTcpManager() { return AppFacade::Instance().GetManager<T>(ManagerName::TCP); }
    template <class T = HostFramework::LuaManager>
    static T* GetLuaManager() { return AppFacade::Instance().GetManager<T>(ManagerName::Lua); }
    template <class T = HostFramework::DatabaseManager>
    static T* GetDatabaseManager() { return AppFacade::Instance().GetManager<T>(ManagerName::Database); }
    template <class T = HostFramework::ReportErrorManager>
    static T* GetReportErrorManager() { return AppFacade::Instance().GetManager<T>(ManagerName::ReportError); }
    template <class T = HostFramework::AppleSignInManager>
    static T* GetAppleSignInManager() { return AppFacade::Instance().GetManager<T>(ManagerName::AppleSignIn); }

    // The registered class of that full name, or nothing.
    static const Engine::Types::Entry* GetType(const std::string& classname) { return Engine::Types::Find(classname); }
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::LuaHelper);
