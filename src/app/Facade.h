#pragma once
// The manager registry: every manager lives under a fixed name, as a component of the scene object
// "GameManager". The registry is process-wide and shared by every facade instance.
#include <map>
#include <string>
#include <vector>

#include "app/Message.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "lua/HostClass.h"

namespace HostFramework {

class Facade {
public:
    virtual ~Facade() = default;

    // The registered object of that name cast to T; when the name holds nothing, a new T is added to
    // the manager object (its creation step runs now) and registered, and the call returns nothing.
    template <class T>
    T* AddManager(const std::string& name) {
        if (auto* existing = Lookup(name)) {
            auto* t = dynamic_cast<T*>(existing);
            if (!t) throw Engine::InvalidCast("manager '" + name + "' is not of the requested type");
            return t;
        }
        if (Registered(name)) return nullptr;  // registered but destroyed: reads as nothing
        Engine::SceneObject* go = AppGameManager();
        if (!go) throw Engine::NullReference("Object reference not set to an instance of an object: no object named GameManager");
        T* c = go->AddComponent<T>();
        AddManager(name, c);
        return nullptr;
    }
    // Registers obj unless the name is taken.
    void AddManager(const std::string& name, Engine::Object* obj);

    template <class T>
    T* GetManager(const std::string& name) {
        Engine::Object* o = Lookup(name);
        if (!o) return nullptr;
        auto* t = dynamic_cast<T*>(o);
        if (!t) throw Engine::InvalidCast("manager '" + name + "' is not of the requested type");
        return t;
    }
    Engine::Object* GetManagerObject(const std::string& name) { return Lookup(name); }

    void RemoveManager(const std::string& name);
    void RemoveAllManger();
    Engine::SceneObject* AppGameManager();

    virtual void InitFramework();
    virtual void RegisterCommand(const std::string& name, CommandType commandType);
    virtual void RemoveCommand(const std::string& name);
    virtual bool HasCommand(const std::string& name);
    void RegisterMultiCommand(CommandType commandType, const std::vector<std::string>& names);
    void RemoveMultiCommand(const std::vector<std::string>& names);
    void SendMessageCommand(const std::string& name, std::any body = {});

    // The command type a script names by its full class name.
    static constexpr const char* ControllerCommandTypeName = "HostFramework.ControllerCommand";
    static CommandType ScriptCommandType(const std::string& typeName);

protected:
    Facade() = default;
    IController* m_controller = nullptr;

private:
    Engine::Object* Lookup(const std::string& name);
    bool Registered(const std::string& name);
    static std::map<std::string, Engine::Ref<Engine::Object>>& Managers();
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::Facade);
