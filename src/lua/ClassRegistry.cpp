// The class registry: every registered class by name and by C++ type, and the overload sets that
// registration fills.
#include <typeindex>

#include "lua/Lua.h"

namespace Lua {

// Held as a function-local static, so it is built on the first call. Registrations that run during
// static initialisation in other translation units can use it whatever order those units start in;
// the maps below rely on the same thing.
std::vector<ClassInfo*>& AllClasses() {
    static std::vector<ClassInfo*> all;
    return all;
}

namespace {
std::map<std::string, ClassInfo*, std::less<>>& ByName() {
    static std::map<std::string, ClassInfo*, std::less<>> map;
    return map;
}
// Owns the descriptions made by StaticClassInfo. The other containers hold plain pointers to them,
// so an entry erased here would leave those dangling.
std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>>& StaticInfos() {
    static std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> map;
    return map;
}
std::map<std::type_index, ClassInfo*>& ByType() {
    static std::map<std::type_index, ClassInfo*> map;
    return map;
}
int& NextIndex() {
    static int next = 0;
    return next;
}
}  // namespace

void RegisterClassInfo(ClassInfo* info) {
    // A second call for the same description changes nothing, so it keeps its index and stays
    // listed once.
    if (info->registered) return;
    info->registered = true;
    info->index = NextIndex()++;
    AllClasses().push_back(info);
    // The typed description answers for the name (a static-only block does not take it over).
    auto& map = ByName();
    auto it = map.find(info->name);
    // With a static-only block first and the typed class second, the name moves to the typed one;
    // in the reverse order it stays there. Between two of the same sort, the first keeps it.
    if (it == map.end() || (!it->second->identity && info->identity)) map[info->name] = info;
    // Static-only descriptions have no type and are found by name only. emplace keeps the first
    // description of a type.
    if (info->type) ByType().emplace(std::type_index(*info->type), info);
}

ClassInfo* FindClass(const std::type_info& type) {
    auto& map = ByType();
    auto it = map.find(std::type_index(type));
    return it == map.end() ? nullptr : it->second;
}

ClassInfo* FindClass(std::string_view fullName) {
    auto& map = ByName();
    auto it = map.find(fullName);
    return it == map.end() ? nullptr : it->second;
}

ClassInfo& StaticClassInfo(std::string_view fullName) {
    auto& map = StaticInfos();
    auto it = map.find(fullName);
    if (it != map.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>();
    // Set before registration, which uses the name as its key.
    info->name = std::string(fullName);
    ClassInfo* raw = info.get();
    map.emplace(std::string(fullName), std::move(info));
    RegisterClassInfo(raw);
    return *raw;
}

void* ClassInfo::CastTo(void* p, const ClassInfo* target) const {
    if (!p) return nullptr;
    if (this == target) return p;
    // Depth first in the order the bases were added, with each upcast adjusting the address for
    // the next level. The first path that reaches the target wins.
    for (auto& [base, up] : bases)
        if (void* q = base->CastTo(up(p), target)) return q;
    return nullptr;
}

bool ClassInfo::DerivesFrom(const ClassInfo* target) const {
    if (this == target) return true;
    for (auto& b : bases)
        if (b.first->DerivesFrom(target)) return true;
    return false;
}

namespace detail {

void AddOverload(std::map<std::string, std::shared_ptr<OverloadSet>, std::less<>>& map, const std::string& cls,
                 std::string_view name, Overload o) {
    auto it = map.find(name);
    // The first overload of a name creates the set and later ones join it in registration order.
    // Class "Engine.Material" and member "SetInt" give "Engine.Material.SetInt".
    if (it == map.end()) {
        auto set = std::make_shared<OverloadSet>();
        set->qualified = cls + "." + std::string(name);
        it = map.emplace(std::string(name), std::move(set)).first;
    }
    it->second->list.push_back(std::move(o));
}

std::shared_ptr<OverloadSet> SingleSet(const std::string& cls, std::string_view name, Overload o) {
    auto set = std::make_shared<OverloadSet>();
    set->qualified = cls + "." + std::string(name);
    set->list.push_back(std::move(o));
    return set;
}

}  // namespace detail
}  // namespace Lua
