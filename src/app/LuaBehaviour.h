#pragma once
// Attaches a script object to a scene object: the module table "App/Config/ModulesName" maps
// LuaClassName + "_M" to the class's module, whose "new" makes the object; the component forwards
// its lifecycle to the object's Awake, Start, OnShow, OnHide and OnDestroy.
#include <string>
#include <vector>

#include "app/Base.h"
#include "lua/Ref.h"
#include "lua/Value.h"

namespace HostFramework {

class LuaBehaviour : public Base {
    ENGINE_TYPE_NAME("HostFramework.LuaBehaviour")
public:
    static constexpr const char* LuaModulesName = "App/Config/ModulesName";

    struct Variable {
        std::string name;
        Lua::Value value;
    };

    std::string LuaClassName;
    std::vector<Variable> variables;

    const Lua::Table& LuaObject() const { return mLuaObject; }
    void Init();
    void Init(Lua::Table table);
    // Calls the object's function with the object as its argument; errors are logged.
    void CallLuaFunc(const std::string& funcName);
    void CallLuaFunction(const std::string& funcName) { CallLuaFunc(funcName); }
    // The same with one more argument; errors reach the caller.
    void CallLuaFunction(const std::string& funcName, const Lua::Value& arg);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void CallAwake();
    Lua::Table mLuaObject;
};

}  // namespace HostFramework
