#pragma once
// The whole script surface as a sweep sees it: every registered class with its members, objects to
// call them on, hostile argument values, and one protected call that must end in a result or a Lua
// error. The registry sweep test and the script-surface fuzz target both drive it.
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppFacade.h"
#include "app/AppSettings.h"
#include "app/DatabaseManager.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/ManagerName.h"
#include "app/ThreadManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/App.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/media/Marker.h"
#include "engine/media/PlayableBinding.h"
#include "engine/media/SignalEmitter.h"
#include "engine/media/TimelineAsset.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/ui/Font.h"
#include "lua/Lua.h"
#include "resources/ResourceManager.h"
#include "support/PollUntil.h"
#include "ui/style/StyleRecords.h"
#include "update/VersionManager.h"
#include "wiring/Wiring.h"

namespace TestSupport::ScriptSurface {

// Members that still crash or hang because their mends live on other branches; the sweep and the
// fuzz target leave them out until those branches are merged. Each entry: member, fault.
struct Excluded {
    const char* member;  // "Class.Member", or "Class.Member=" for its setter alone
    const char* why;
};
inline const std::vector<Excluded>& AwaitingMendsOnOtherBranches() {
    static const std::vector<Excluded> list = {
    };
    return list;
}

// Members whose effect the sweep cannot survive in one process, with the reason. Quitting and the
// restart states are called like every member: the world is built anew after them.
inline const std::vector<Excluded>& SkippedBecauseTheyEndTheProcess() {
    static const std::vector<Excluded> list = {
    };
    return list;
}


enum class Kind { Method, Static, Get, Set, StaticGet, StaticSet, New };

inline const char* KindName(Kind k) {
    switch (k) {
        case Kind::Method: return "method";
        case Kind::Static: return "static";
        case Kind::Get: return "get";
        case Kind::Set: return "set";
        case Kind::StaticGet: return "static get";
        case Kind::StaticSet: return "static set";
        case Kind::New: return "constructor";
    }
    return "?";
}

struct Member {
    const Lua::ClassInfo* cls = nullptr;
    Kind kind = Kind::Method;
    std::string name;
    int maxArgs = 0;  // script arguments, the object not counted
    std::string Qualified() const { return cls->name + "." + name; }
    bool OnInstance() const { return kind == Kind::Method || kind == Kind::Get || kind == Kind::Set; }
};

// A table entry names a member as "Class.Member", or only its setter as "Class.Member=".
inline bool IsExcluded(const Member& m) {
    const std::string q = m.Qualified();
    const bool setter = m.kind == Kind::Set || m.kind == Kind::StaticSet;
    for (auto* table : {&AwaitingMendsOnOtherBranches(), &SkippedBecauseTheyEndTheProcess()})
        for (auto& e : *table)
            if (q == e.member || (setter && q + "=" == e.member)) return true;
    return false;
}

// More arguments than any member takes tell nothing new.
constexpr int kMaxArgs = 6;

inline int ArgsOf(const Lua::OverloadSet& set) {
    int most = 0;
    for (auto& o : set.list) most = std::max(most, o.arity - (o.self ? 1 : 0) + (o.variadic ? 1 : 0));
    return std::min(most, kMaxArgs);
}

// The members a class itself declares (its bases are swept as classes of their own). Makers come
// first: what constructors and statics give joins the objects the instance members run on.
inline std::vector<Member> MembersOf(const Lua::ClassInfo& c) {
    std::vector<Member> out;
    if (c.constructors) out.push_back({&c, Kind::New, "New", ArgsOf(*c.constructors)});
    for (auto& [name, set] : c.statics) out.push_back({&c, Kind::Static, name, ArgsOf(*set)});
    for (auto& [name, p] : c.staticProperties) {
        if (p.get) out.push_back({&c, Kind::StaticGet, name, 0});
        if (p.set) out.push_back({&c, Kind::StaticSet, name, 1});
    }
    for (auto& [name, set] : c.methods) out.push_back({&c, Kind::Method, name, ArgsOf(*set)});
    for (auto& [name, p] : c.properties) {
        if (p.get) out.push_back({&c, Kind::Get, name, 0});
        if (p.set) out.push_back({&c, Kind::Set, name, 1});
    }
    return out;
}

// What a class inherits: the instance members of its bases that it does not declare itself, to be
// called on the class's own objects (a base's member may meet a state only a subclass has).
inline std::vector<Member> InheritedMembersOf(const Lua::ClassInfo& c) {
    std::vector<Member> out;
    std::set<std::string> seen;
    for (auto& m : MembersOf(c))
        if (m.OnInstance()) seen.insert(m.name + (m.kind == Kind::Set ? "=" : ""));
    std::vector<const Lua::ClassInfo*> todo;
    for (auto& b : c.bases) todo.push_back(b.first);
    std::set<const Lua::ClassInfo*> visited;
    while (!todo.empty()) {
        const Lua::ClassInfo* base = todo.back();
        todo.pop_back();
        if (!visited.insert(base).second) continue;
        for (auto& m : MembersOf(*base))
            if (m.OnInstance() && seen.insert(m.name + (m.kind == Kind::Set ? "=" : "")).second) out.push_back(m);
        for (auto& b : base->bases) todo.push_back(b.first);
    }
    return out;
}

// Hostile values, by slot in the world's value table. Foreign and Destroyed are filled per class.
enum Value : int {
    Nil = 1, False, True, Zero, MinusOne, Half, Two31, BelowInt32, Two53, Huge, NegHuge, NaN, Inf, NegInf,
    EmptyText, Text, EmptyTable, List, Function, Foreign, Destroyed, kValueCount = Destroyed
};

inline const char* ValueName(int v) {
    static const char* names[] = {"absent", "nil", "false", "true", "0", "-1", "1.5", "2^31", "-2^31-1", "2^53",
                                  "1e300", "-1e300", "NaN", "inf", "-inf", "\"\"", "\"sweep\"", "{}", "{1,2,3}",
                                  "function", "foreign object", "destroyed object"};
    return v >= 0 && v <= kValueCount ? names[v] : "pooled object";
}

// Object slots in the world's pool start here; smaller slots are values.
constexpr int kPoolBase = 1000;

struct Outcome {
    bool ok = false;
    bool textError = true;  // a failure raised a string message
    std::string message;
};

// Where an object came from, for reports.
enum class Origin { Manager, Active, Inactive, Destroyed, Made };

struct Pooled {
    int slot = 0;
    const Lua::ClassInfo* cls = nullptr;
    Origin origin = Origin::Made;
    bool dead = false;
};

// A runtime on the manual clock with the managers the boot adds, in their order, and a started
// script host on the object "GameManager", as the shell has them once the scripts run; plus objects
// to call members on.
class World {
public:
    explicit World(const std::filesystem::path& dir) : dir_(dir) {
        namespace fs = std::filesystem;
        using namespace HostFramework;
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "package/Lua");
        // Relative paths that scripts hand over land in the world's folder, not where the test runs.
        cwd_ = fs::current_path();
        fs::current_path(dir_);
        fs::copy(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding", dir_ / "package/Lua/Binding",
                 fs::copy_options::recursive);
        rt_ = std::make_unique<Engine::Runtime>();
        auto& app = rt_->app();
        app.packagePath = (dir_ / "package").string();
        app.persistentDataPath = (dir_ / "persist").string();
        app.settingsPath = (dir_ / "settings").string();
        auto& facade = AppFacade::Instance();
        facade.RemoveAllManger();
        GameManager::initialize = false;
        Lua::SearchPaths::Clear();
        Engine::SceneObject::Create("GameManager");
        AddManagers(facade);
        host_ = Engine::Ref<LuaManager>(facade.GetManager<LuaManager>(ManagerName::Lua));
        host_->InitStart();
        state_ = host_->LuaState();
        generation_ = state_->Generation();
        L_ = state_->L();
        Seed();
    }
    ~World() {
        using namespace HostFramework;
        if (auto* rm = AppFacade::resourceManager()) rm->Clear();
        AppFacade::Instance().RemoveAllManger();
        GameManager::initialize = false;
        made_.clear();
        bundles_.clear();
        rt_.reset();
        Lua::SearchPaths::Clear();
        std::error_code ec;
        std::filesystem::current_path(cwd_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // False once a call closed or replaced the script state or asked the application to quit; the
    // caller then builds a new world.
    bool Intact() const {
        // The generation tells a new state at the old one's address from the old one.
        return host_ && host_->LuaState() == state_ && !state_->Disposed() && state_->Generation() == generation_ &&
               !rt_->app().quitRequested;
    }

    void Pump(int frames) { rt_->StepFrames(frames, 1.0 / 60.0); }

    const std::vector<Pooled>& Pool() const { return pool_; }
    // The pooled object of a slot; a slot of an earlier world reads as a destroyed nothing.
    const Pooled& Entry(int slot) const {
        static const Pooled none{0, nullptr, Origin::Destroyed, true};
        const size_t i = size_t(slot - kPoolBase);
        return slot >= kPoolBase && i < pool_.size() ? pool_[i] : none;
    }

    // The objects to call instance members of `cls` on: live ones first (the real manager, an
    // awoken one, one that has not awoken, made ones), then a destroyed one.
    std::vector<int> TargetsOf(const Lua::ClassInfo& cls) const {
        std::vector<int> live, dead;
        std::map<Origin, int> perOrigin;
        for (auto& p : pool_) {
            if (!p.cls->DerivesFrom(&cls)) continue;
            if (p.dead) {
                if (dead.empty()) dead.push_back(p.slot);
                continue;
            }
            if (perOrigin[p.origin]++ >= (p.origin == Origin::Made ? 2 : 1)) continue;
            live.push_back(p.slot);
        }
        std::stable_sort(live.begin(), live.end(), [this](int a, int b) { return Entry(a).origin < Entry(b).origin; });
        live.insert(live.end(), dead.begin(), dead.end());
        return live;
    }

    // Makes objects of classes that have none yet: constructors and statics, then what the getters
    // without arguments give. Members left out stay out.
    void Harvest(const std::vector<const Lua::ClassInfo*>& classes) {
        for (int round = 0; round < 2; ++round)
            for (auto* c : classes)
                for (auto& m : MembersOf(*c)) {
                    if (IsExcluded(m)) continue;
                    const bool maker = m.kind == Kind::New || m.kind == Kind::StaticGet || (round == 0 && m.kind == Kind::Static && IsMakerName(m.name)) ||
                                       (round == 1 && (m.kind == Kind::Get || (m.kind == Kind::Method && m.maxArgs == 0 &&
                                                                               IsGetterName(m.name))));
                    if (!maker) continue;
                    if (!m.OnInstance() && m.maxArgs > 0) {
                        // Makers that want arguments: none, or a text, a number, a table or a function
                        // in every place.
                        for (int v : {0, int(Text), int(Zero), int(EmptyTable), int(Function)}) {
                            Call(m, 0, std::vector<int>(v ? size_t(m.maxArgs) : 0, v));
                            if (!Intact()) return;
                        }
                        continue;
                    }
                    if (m.OnInstance()) {
                        for (int t : TargetsOf(*c)) {
                            if (Entry(t).dead) continue;
                            Call(m, t, {});
                            if (!Intact()) return;
                        }
                    } else {
                        Call(m, 0, {});
                        if (!Intact()) return;
                    }
                }
    }

    // Sets the per-class argument values: an object of an unrelated class and a destroyed one.
    void AimAt(const Lua::ClassInfo& cls) {
        int foreign = 0, destroyed = 0;
        for (auto& p : pool_) {
            const bool related = p.cls->DerivesFrom(&cls) || cls.DerivesFrom(p.cls);
            if (!p.dead && !related && !foreign) foreign = p.slot;
            if (p.dead && (!destroyed || p.cls->DerivesFrom(&cls))) destroyed = p.slot;
        }
        SetValue(Foreign, foreign);
        SetValue(Destroyed, destroyed);
    }

    // One protected call of a member. `target` is a pool slot for instance members; each argument
    // is a value or pool slot. Results that are host objects join the pool.
    Outcome Call(const Member& m, int target, const std::vector<int>& args) {
        if (Tracing()) Trace(m, target, args);
        lua_State* L = L_;
        const int base = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, driver_);
        lua_pushinteger(L, static_cast<int>(m.kind));
        if (m.OnInstance())
            Push(target);
        else
            state_->PushPath(m.cls->name);
        lua_pushlstring(L, m.name.data(), m.name.size());
        for (int a : args) Push(a);
        Outcome out;
        const int status = lua_pcall(L, 3 + int(args.size()), LUA_MULTRET, 0);
        // The call may have closed the state it ran in; nothing of it may be touched then.
        if (!Intact()) {
            out.ok = status == 0;
            out.message = "the call ended the script host";
            return out;
        }
        out.ok = status == 0;
        if (!out.ok) {
            out.textError = lua_type(L, -1) == LUA_TSTRING;
            if (out.textError) out.message = lua_tostring(L, -1);
        } else {
            for (int i = base + 1; i <= lua_gettop(L); ++i) Adopt(i, Origin::Made);
        }
        lua_settop(L, base);
        return out;
    }

    lua_State* L() const { return L_; }

private:
    // SCRIPT_SURFACE_TRACE=1 prints each call before it runs, so a crash shows what led to it.
    static bool Tracing() {
        static const bool on = std::getenv("SCRIPT_SURFACE_TRACE") != nullptr;
        return on;
    }
    static void Trace(const Member& m, int target, const std::vector<int>& args) {
        std::string line = "call " + m.Qualified() + " (" + KindName(m.kind) + ") on " + std::to_string(target) + ":";
        for (int a : args) line += " " + (a >= kPoolBase ? "object " + std::to_string(a) : std::string(ValueName(a)));
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    static bool IsGetterName(const std::string& n) { return n.rfind("Get", 0) == 0 || n.rfind("get", 0) == 0; }
    static bool IsMakerName(const std::string& n) {
        for (const char* p : {"Get", "Create", "Open", "Load", "Find", "Start", "Post", "Head"})
            if (n.rfind(p, 0) == 0) return true;
        return false;
    }


    void Push(int slot) {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, slot >= kPoolBase ? pool_table_ : values_);
        lua_rawgeti(L_, -1, slot >= kPoolBase ? slot - kPoolBase + 1 : slot);
        lua_remove(L_, -2);
    }

    void SetValue(int value, int slot) {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, values_);
        if (slot)
            Push(slot);
        else
            lua_pushnil(L_);
        lua_rawseti(L_, -2, value);
        lua_pop(L_, 1);
    }

    // Keeps the host object at `index` unless its class has enough already.
    void Adopt(int index, Origin origin, bool dead = false) {
        if (lua_type(L_, index) == LUA_TTABLE) {
            // The first few elements of a list result.
            const int list = index < 0 ? lua_gettop(L_) + 1 + index : index;
            for (int i = 1; i <= 8; ++i) {
                lua_rawgeti(L_, list, i);
                if (Lua::detail::ToBox(L_, -1)) Adopt(-1, origin, dead);
                lua_pop(L_, 1);
            }
            return;
        }
        Lua::Box* b = Lua::detail::ToBox(L_, index);
        if (!b || b->Dead() != dead) return;
        if (origin == Origin::Made) {
            int have = 0;
            for (auto& p : pool_)
                if (p.cls == b->cls && !p.dead) ++have;
            if (have >= 3) return;
        }
        lua_rawgeti(L_, LUA_REGISTRYINDEX, pool_table_);
        lua_pushvalue(L_, index < 0 ? index - 1 : index);
        lua_rawseti(L_, -2, int(pool_.size()) + 1);
        lua_pop(L_, 1);
        pool_.push_back({kPoolBase + int(pool_.size()), b->cls, origin, dead});
    }

    // Boxed as `T` at least: an object whose own kind the scripts do not see reads as its nearest
    // exposed base only when pushed as that base.
    template <class T = Engine::Object>
    void AdoptObject(T* o, Origin origin) {
        const int base = lua_gettop(L_);
        try {
            Lua::Stack<T*>::Push(L_, o);
            Adopt(-1, origin);
        } catch (const std::exception&) {
            // A type the scripts never see: nothing to call on it.
        }
        lua_settop(L_, base);
    }

    void Seed() {
        lua_State* L = L_;
        static constexpr char kDriver[] = R"(
            return function(kind, target, name, ...)
                if kind == 0 then return target[name](target, ...)
                elseif kind == 1 then return target[name](...)
                elseif kind == 2 or kind == 4 then return target[name]
                elseif kind == 3 or kind == 5 then target[name] = (...) return
                else return target(...) end
            end)";
        static constexpr char kValues[] = R"(
            return { nil, false, true, 0, -1, 1.5, 2^31, -2^31 - 1, 2^53, 1e300, -1e300, 0/0, math.huge, -math.huge,
                     "", "sweep", {}, {1, 2, 3}, function() end, nil, nil, n = 21 })";
        for (auto [chunk, ref] : {std::pair{kDriver, &driver_}, std::pair{kValues, &values_}}) {
            if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0) throw Lua::Error(lua_tostring(L, -1));
            *ref = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        lua_newtable(L);
        pool_table_ = luaL_ref(L, LUA_REGISTRYINDEX);

        using namespace HostFramework;
        for (auto* obj : AppGameManagerComponents()) AdoptObject(obj, Origin::Manager);

        auto* object = Engine::SceneObject::Create("Sweep-Object");
        auto* hidden = Engine::SceneObject::Create("Sweep-Hidden");
        hidden->SetActive(false);
        auto* gone = Engine::SceneObject::Create("Sweep-Gone");
        gone->SetActive(false);
        AdoptObject(object, Origin::Active);
        AdoptObject(hidden, Origin::Inactive);
        for (auto* cls : Lua::AllClasses()) {
            if (!cls->fromObject || !Engine::Types::Find(cls->name)) continue;
            // Each on an object of its own: some components want to be alone.
            auto* active = Engine::SceneObject::Create("Sweep-" + cls->name);
            auto* inactive = Engine::SceneObject::Create("Sweep-Asleep-" + cls->name);
            inactive->SetActive(false);
            auto* doomed = Engine::SceneObject::Create("Sweep-Doomed-" + cls->name);
            doomed->SetActive(false);
            auto add = [&](Engine::SceneObject* on, Origin origin) -> Engine::Component* {
                auto c = Engine::Types::Create(cls->name);
                if (!c) return nullptr;
                Engine::Component* raw = on->Attach(std::move(c), true);
                if (origin != Origin::Destroyed) AdoptObject(raw, origin);
                return raw;
            };
            add(active, Origin::Active);
            add(inactive, Origin::Inactive);
            if (auto* d = add(doomed, Origin::Destroyed)) AdoptDestroyed(d, doomed);
        }
        AdoptDestroyed(gone, gone);
        // Assets come from bundles in the game; these stand for them.
        auto texture = std::make_shared<Engine::Texture>("Sweep-Texture", 4, 4);
        assets_ = {std::make_shared<Engine::TextAsset>("Sweep-Text", "sweep"), texture,
                   std::make_shared<Engine::Sprite>("Sweep-Sprite", Engine::Ref<Engine::Texture>(texture.get()), 4, 4),
                   std::make_shared<Engine::VideoClip>("Sweep-Video", 16, 1.0),
                   std::make_shared<Engine::AudioClip>("Sweep-Audio", 16),
                   std::make_shared<Engine::RenderTexture>(4, 4)};
        assets_.push_back(std::make_shared<Engine::Template>("Sweep-Template", nlohmann::json::object()));
        assets_.push_back(std::make_shared<Engine::DataAsset>("Sweep-Data"));
        assets_.push_back(std::make_shared<Engine::Shader>("Sweep-Shader", nullptr));
        // One timeline per kind of track, so a kind this build lacks costs only its own.
        for (const char* tracks : {
                 R"([{"type": "HostFramework.PlayableVideoTrack", "name": "Video", "clips": [{"name": "v", "start": 0,
                     "duration": 4, "asset": {"type": "HostFramework.PlayableVideoAsset", "Clip": "sweep", "Offset": 0}}]}])",
                 R"([{"type": "HostFramework.SubtitlesControlTrack", "name": "Subs", "clips": [{"name": "s", "start": 0,
                     "duration": 4, "asset": {"type": "HostFramework.SubtitlesControlClip", "template": {}}}]}])",
                 R"([{"type": "Engine.Timeline.AnimationTrack", "name": "Anim", "clips": [{"name": "a", "start": 0,
                     "duration": 1, "asset": {"type": "Engine.Timeline.AnimationPlayableAsset"}}]}])",
                 R"([{"type": "Engine.Timeline.TransformTweenTrack", "name": "Tween", "clips": [{"name": "t", "start": 0,
                     "duration": 1, "asset": {"type": "Engine.Timeline.TransformTweenClip"}}]}])"}) {
            try {
                nlohmann::json data = {{"tracks", nlohmann::json::parse(tracks)},
                                       {"markers", nlohmann::json::parse(R"([{"type": "Engine.Timeline.SignalEmitter",
                                           "name": "Boom", "time": 1}, {"type": "Engine.Timeline.Marker", "name": "m"}])")}};
                assets_.push_back(std::make_shared<Engine::TimelineAsset>("Sweep-Timeline", data));
            } catch (const std::exception&) {
            }
        }
        for (auto& a : assets_) {
            AdoptObject(a.get(), Origin::Active);
            // The parts of a timeline, as the director hands them out.
            if (auto* timeline = dynamic_cast<Engine::TimelineAsset*>(a.get())) {
                for (auto& track : timeline->GetOutputTracks()) {
                    AdoptObject(track.get(), Origin::Active);
                    for (auto& clip : track->GetClips()) {
                        AdoptObject(clip.get(), Origin::Active);
                        if (clip->asset) AdoptObject(clip->asset.get(), Origin::Active);
                    }
                    bindings_.push_back(std::make_shared<Engine::PlayableBinding>(track->name(), track.get()));
                    AdoptObject(bindings_.back().get(), Origin::Active);
                }
                if (auto* markers = timeline->markerTrack())
                    for (auto& m : markers->GetMarkers()) AdoptObject(m.get(), Origin::Active);
            }
        }
        AdoptShared(std::make_shared<HostFramework::TextType>());
        AdoptShared(std::make_shared<HostFramework::FontSizeType>());
        auto doomed = std::make_shared<Engine::TextAsset>("Sweep-Gone-Text", "");
        AdoptDestroyed(doomed.get(), doomed.get());
        // Texels made and then freed, as a camera that stopped drawing leaves them.
        auto released = std::make_shared<Engine::RenderTexture>(4, 4);
        released->Create();
        released->Release();
        AdoptObject(released.get(), Origin::Inactive);
        assets_.push_back(released);
        auto doomedTexture = std::make_shared<Engine::RenderTexture>(2, 2);
        AdoptDestroyed(doomedTexture.get(), doomedTexture.get());
        SeedBundles();
        SeedJobs();
        SeedUpdate();
        Pump(1);
    }

    // The sweep bundle as a load opens it, what it holds, and the same assets destroyed by an
    // unload with its objects.
    void SeedBundles() {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(SHELL_BINARY_DIR) / "fixtures/sweep/data";
        const std::string ext = HostFramework::AppSettings::ExtName;
        std::error_code ec;
        if (!fs::is_regular_file(data / ("sweep" + ext), ec))
            throw std::runtime_error("the sweep bundle is missing from " + data.string() + " (build fixture_sweep)");
        fs::copy_file(data / ("sweep" + ext), dir_ / ("doomed" + ext), ec);
        auto open = [&](const fs::path& file) {
            auto b = Engine::AssetBundle::LoadFromFile(file.string());
            if (!b) throw std::runtime_error("cannot open " + file.string());
            bundles_.push_back(b);
            return b;
        };
        auto adoptContents = [&](Engine::AssetBundle& b, Origin origin) {
            for (const char* name : {"Skin", "Lines", "Note"})
                if (auto a = b.LoadAsset(name)) AdoptObject(a.get(), origin);
            if (auto f = b.LoadAsset<Engine::UI::Font>("Title")) AdoptObject<Engine::UI::Font>(f.get(), origin);
        };
        auto bundle = open(data / ("sweep" + ext));
        AdoptShared(bundle);
        adoptContents(*bundle, Origin::Active);
        auto manifests = open(data / "data");
        if (auto m = manifests->LoadAsset<Engine::AssetBundleManifest>(Engine::AssetBundleManifest::kEntryName))
            AdoptObject(m.get(), Origin::Active);
        // A request still reading, one that found no bundle, and one done.
        AdoptShared(Engine::AssetBundle::LoadFromFileAsync((dir_ / ("doomed" + ext)).string()), Origin::Inactive);
        AdoptShared(Engine::AssetBundle::LoadFromFileAsync((dir_ / "missing").string()), Origin::Made);
        auto done = Engine::AssetBundle::LoadFromFileAsync((data / "data").string());
        done->CompleteNow();
        AdoptShared(done, Origin::Active);
        // Unloaded with its objects: the bundle and everything it gave read as destroyed.
        auto gone = open(dir_ / ("doomed" + ext));
        const int base = lua_gettop(L_);
        Lua::Stack<std::shared_ptr<Engine::AssetBundle>>::Push(L_, gone);
        std::vector<Engine::Ref<Engine::Asset>> contents;
        for (const char* name : {"Skin", "Lines", "Note", "Title"})
            if (auto a = gone->LoadAsset(name)) {
                if (auto* f = dynamic_cast<Engine::UI::Font*>(a.get()))
                    Lua::Stack<Engine::UI::Font*>::Push(L_, f);
                else
                    Lua::Stack<Engine::Object*>::Push(L_, a.get());
            }
        gone->Unload(true);
        for (int i = base + 1; i <= lua_gettop(L_); ++i) Adopt(i, Origin::Destroyed, true);
        lua_settop(L_, base);
    }

    // Jobs of the real thread and database managers over a database file in the world's folder:
    // finished ones, and a query still queued behind them.
    void SeedJobs() {
        using namespace HostFramework;
        auto& facade = AppFacade::Instance();
        auto* threads = facade.GetManager<ThreadManager>(ManagerName::Thread);
        auto* database = facade.GetManager<DatabaseManager>(ManagerName::Database);
        if (!threads || !database) return;
        auto job = threads->SetJob(std::function<std::any()>([] { return std::any(std::string("sweep")); }));
        auto cancelled = threads->SetJob(std::function<void(std::stop_token)>([](std::stop_token) {}));
        cancelled->Cancel();
        auto db = std::make_shared<SqliteDatabase>((dir_ / "sweep.db").string());
        // No waits on the disk: the file is thrown away with the world.
        auto create = database->StartExecuteNonQuery(
            db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; CREATE TABLE t(a INTEGER, b TEXT); "
                "INSERT INTO t VALUES (1, 'one')");
        auto query = database->StartExecuteQuery(db, "SELECT a, b FROM t");
        const bool finished = TestSupport::PollUntil([&] { return job->finished() && !query->MoveNext(); },
                                                     [this] { Pump(1); });
        if (!finished) throw std::runtime_error("the sweep's jobs did not finish");
        auto queued = database->StartExecuteQuery(db, "SELECT count(*) FROM t");
        AdoptShared(job, Origin::Active);
        AdoptShared(cancelled, Origin::Made);
        AdoptShared(query->threadJob(), Origin::Made);
        // Finished, finished without rows, and not started yet.
        AdoptShared(query, Origin::Active);
        AdoptShared(create, Origin::Made);
        AdoptShared(queued, Origin::Inactive);
        made_.push_back(db);
    }

    // A routine of the update check, started on the real manager as a script starts it, and an
    // update message as the bus hands it over.
    void SeedUpdate() {
        const int base = lua_gettop(L_);
        static constexpr char kStart[] = R"(
            local vm = ...
            return vm:NeedUpdateClient(), vm:UpdateVersion())";
        using namespace HostFramework;
        auto* vm = AppFacade::Instance().GetManager<VersionManager>(ManagerName::Version);
        if (vm && luaL_loadstring(L_, kStart) == 0) {
            Lua::Stack<Engine::Object*>::Push(L_, vm);
            if (lua_pcall(L_, 1, LUA_MULTRET, 0) == 0)
                for (int i = base + 1; i <= lua_gettop(L_); ++i) Adopt(i, i == base + 1 ? Origin::Active : Origin::Made);
        }
        lua_settop(L_, base);
        using Message = VersionManager::MessageStruct;
        AdoptShared(std::make_shared<Message>(VersionManager::Message::Download,
                                              std::vector<VersionManager::Param>{std::string("sweep"), 0.5f, int64_t(1) << 40}));
    }

    // A record the scripts receive from lists; the box owns it.
    template <class T>
    void AdoptShared(std::shared_ptr<T> p, Origin origin = Origin::Active) {
        const int base = lua_gettop(L_);
        try {
            Lua::Stack<std::shared_ptr<T>>::Push(L_, p);
            Adopt(-1, origin);
        } catch (const std::exception&) {
        }
        lua_settop(L_, base);
    }

    // Boxes `o` while it lives, then destroys `holder` (o or its object) so the box reads destroyed.
    void AdoptDestroyed(Engine::Object* o, Engine::Object* holder) {
        const int base = lua_gettop(L_);
        try {
            Lua::Stack<Engine::Object*>::Push(L_, o);
            Engine::DestroyImmediate(holder);
            Adopt(-1, Origin::Destroyed, true);
        } catch (const std::exception&) {
        }
        lua_settop(L_, base);
    }

    static std::vector<Engine::Object*> AppGameManagerComponents() {
        std::vector<Engine::Object*> out;
        auto* go = HostFramework::AppFacade::Instance().AppGameManager();
        if (!go) return out;
        out.push_back(go);
        for (auto& c : go->components()) out.push_back(c.get());
        return out;
    }

    std::filesystem::path dir_, cwd_;
    std::unique_ptr<Engine::Runtime> rt_;
    Engine::Ref<HostFramework::LuaManager> host_;  // a call may destroy it
    Lua::State* state_ = nullptr;
    uint64_t generation_ = 0;
    lua_State* L_ = nullptr;
    int driver_ = LUA_NOREF, values_ = LUA_NOREF, pool_table_ = LUA_NOREF;
    std::vector<Pooled> pool_;
    std::vector<std::shared_ptr<Engine::Object>> assets_;
    std::vector<std::shared_ptr<Engine::PlayableBinding>> bindings_;
    std::vector<std::shared_ptr<Engine::AssetBundle>> bundles_;
    std::vector<std::shared_ptr<void>> made_;
};

}  // namespace TestSupport::ScriptSurface
