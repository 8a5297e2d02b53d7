#include "app/LuaBehaviour.h"

#include "app/AppFacade.h"
#include "app/LuaManager.h"
#include "app/ManagerName.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "lua/Class.h"

namespace HostFramework {

// Empty on purpose: the call in LuaManager::InitStart is what matters, not the body.
void LinkLuaBehaviour() {}

namespace {
// Cuts white space from both ends; text of nothing but white space gives an empty string, which
// Init skips.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

Lua::Table AsTable(const Lua::Value& v, const std::string& what) {
    const Lua::Ref* r = v.AsRef();
    // A table of a state closed meanwhile (by the module that made it) reads as unset.
    if (r && !*r) throw Engine::NullReference("Object reference not set to an instance of an object");
    if (!r || r->Type() != LUA_TTABLE) throw Engine::InvalidCast(what + " is not a table");
    return Lua::Table(*r);
}

// Integers are tested before general numbers because is_number also accepts them: 3 stays an
// integer, 3.5 becomes a double. An object with "ref" is resolved to a host object. Null, arrays
// and other objects become nil.
Lua::Value FromJson(const nlohmann::json& j, const Engine::FieldContext& ctx) {
    if (j.is_boolean()) return Lua::Value(j.get<bool>());
    if (j.is_number_integer()) return Lua::Value(j.get<int64_t>());
    if (j.is_number()) return Lua::Value(j.get<double>());
    if (j.is_string()) return Lua::Value(j.get<std::string>());
    if (j.is_object() && j.contains("ref")) return Lua::Value(Lua::HostObjectOf(ctx.Resolve(j)));
    return Lua::Value();
}
}  // namespace

// An object already supplied through Init(table) is kept, and without a class name nothing is
// built.
void LuaBehaviour::Awake() {
    if (!LuaClassName.empty() && !mLuaObject) Init();
}

void LuaBehaviour::Init() {
    auto* mgr = AppFacade::Instance().GetManager<HostFramework::LuaManager>(ManagerName::Lua);
    if (!mgr || !mgr->lua) return;
    // A module that is required may close the host: the state is looked up again after each one.
    const Engine::Ref<HostFramework::LuaManager> host(mgr);
    auto state = [&host]() -> Lua::State& {
        HostFramework::LuaManager* m = host.get();
        if (!m || !m->lua) throw Engine::NullReference("Object reference not set to an instance of an object");
        return *m->lua;
    };
    Lua::Table names = AsTable(state().Require(LuaModulesName), LuaModulesName);
    Lua::Value path = names.Get<Lua::Value>(LuaClassName + "_M");
    if (!path.IsNil() && path.kind() != Lua::Value::Kind::Text)
        throw Engine::InvalidCast(LuaClassName + "_M is not a module path");
    // A class missing from the table has no path; require reports that itself.
    Lua::Value module = state().GetFunction("require").Call<Lua::Value>(path);
    Lua::Value created = AsTable(module, path.AsText()).Get<Lua::Function>("new").Call<Lua::Value>();
    if (created.IsNil()) {
        Engine::Log::Error("Create Lua Class Failed");
        return;
    }
    mLuaObject = AsTable(created, LuaClassName);
    for (auto& v : variables) {
        const std::string name = Trim(v.name);
        if (name.empty()) continue;
        mLuaObject.Set(name, v.value);
    }
    CallAwake();
}

void LuaBehaviour::Init(Lua::Table table) {
    mLuaObject = std::move(table);
    CallAwake();
}

// Unlike CallLuaFunc this has no guard, so a script error leaves through Init to its caller. A
// missing Awake is simply skipped.
void LuaBehaviour::CallAwake() {
    if (Lua::Function f = mLuaObject.GetFunction("Awake")) f.Call(mLuaObject, gameObject());
}

void LuaBehaviour::CallLuaFunc(const std::string& funcName) {
    if (!mLuaObject) return;
    Engine::Guard([&] { mLuaObject.CallField(funcName, mLuaObject); }, [&](std::string_view what) {
        Engine::Log::Error("CallLuaFunction error: func = " + funcName + " object = " +
                           (gameObject() ? gameObject()->name() : std::string()) + " msg = " + std::string(what));
    });
}

void LuaBehaviour::CallLuaFunction(const std::string& funcName, const Lua::Value& arg) {
    if (!mLuaObject) return;
    mLuaObject.CallField(funcName, mLuaObject, arg);
}

void LuaBehaviour::OnEnable() { CallLuaFunc("OnShow"); }
void LuaBehaviour::Start() { CallLuaFunc("Start"); }
void LuaBehaviour::OnDisable() { CallLuaFunc("OnHide"); }

void LuaBehaviour::OnDestroy() {
    CallLuaFunc("OnDestroy");
    // Dropped only after the script's own OnDestroy has run; later calls then find no object and
    // return.
    mLuaObject.Reset();
}

static Lua::Registration reg([] {
    Lua::Class<LuaBehaviour>("HostFramework.LuaBehaviour")
        .Base<Base>()
        .Property("LuaClassName", &LuaBehaviour::LuaClassName)
        .Property("variables",
                  [](LuaBehaviour& b, lua_State* L) {
                      // Builds a fresh array of {name, value} tables on each read, so adding or
                      // removing entries in the script does not change the component's list. The
                      // C++ index 0 becomes script index 1.
                      lua_createtable(L, int(b.variables.size()), 0);
                      for (size_t i = 0; i < b.variables.size(); ++i) {
                          lua_createtable(L, 0, 2);
                          lua_pushlstring(L, b.variables[i].name.data(), b.variables[i].name.size());
                          lua_setfield(L, -2, "name");
                          b.variables[i].value.Push(L);
                          lua_setfield(L, -2, "value");
                          lua_rawseti(L, -2, int(i + 1));
                      }
                      // The reference is taken before the pop, as nothing else holds the new table
                      // once it leaves the stack.
                      Lua::Table t(L, -1);
                      lua_pop(L, 1);
                      return t;
                  })
        .Property("LuaObject", [](LuaBehaviour& b) { return b.LuaObject(); })
        .Method("Init", [](LuaBehaviour& b) { b.Init(); })
        .Method("Init", [](LuaBehaviour& b, Lua::Table t) { b.Init(std::move(t)); })
        .Method("CallLuaFunc", &LuaBehaviour::CallLuaFunc);
    Engine::Types::Register<LuaBehaviour>("HostFramework.LuaBehaviour")
        .Field("LuaClassName", &LuaBehaviour::LuaClassName)
        .Field("variables", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext& ctx) {
            auto& b = static_cast<LuaBehaviour&>(c);
            // Clearing first makes the data replace the old list, and data that is not an array
            // leaves it empty.
            b.variables.clear();
            if (!v.is_array()) return;
            for (auto& e : v) b.variables.push_back({e.value("name", std::string()), FromJson(e.value("value", nlohmann::json()), ctx)});
        });
});

}  // namespace HostFramework
