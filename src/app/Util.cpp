#include "app/Util.h"

#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>

#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "app/AppSettings.h"
#include "app/LuaManager.h"
#include "app/ManagerName.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/scene/CameraRig.h"
#include "engine/util/Md5.h"
#include "engine/util/WholeFile.h"
#include "lua/Lua.h"

namespace HostFramework {

namespace {

// The result is a view into the argument, so it is valid only as long as the caller's text is.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    auto b = s.find_first_not_of(ws);
    // Blank text has no first character to keep; going on with npos would make substr throw
    // std::out_of_range.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Marked noreturn so that the parsers can call it as a plain statement and carry on as if the
// input were good. It quotes the text as given, before trimming.
[[noreturn]] void BadFormat(std::string_view o) {
    throw Engine::InvalidCast("Input string was not in a correct format: '" + std::string(o) + "'");
}

// Integer text: optional sign and decimal digits, surrounding white space allowed.
template <class T>
T ParseInteger(std::string_view o) {
    auto s = Trim(o);
    if (s.empty()) BadFormat(o);
    bool negative = false;
    size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    // A sign with no digits after it is malformed, not zero.
    if (i == s.size()) BadFormat(o);
    // Accumulate negatively so that the minimum value parses too.
    T value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') BadFormat(o);
        int digit = s[i] - '0';
        // Tests before multiplying, because signed overflow is undefined. For int32_t and a value
        // of -214748364, a digit of 8 gives a limit of -214748364 and passes, reaching
        // -2147483648; a digit of 9 gives a limit of -214748363 and throws.
        if (value < (std::numeric_limits<T>::min() + digit) / 10)
            throw Engine::InvalidCast("Value was either too large or too small");
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "-2147483648" parses as int32_t but
        // "2147483648" is rejected here, before the negation could overflow.
        if (value == std::numeric_limits<T>::min()) throw Engine::InvalidCast("Value was either too large or too small");
        value = -value;
    }
    return value;
}

template <class T>
T RoundToInteger(double o) {
    // NaN compares false with both bounds below, so it would slip through the range test and reach
    // an undefined cast.
    if (std::isnan(o)) throw Engine::InvalidCast("Value was either too large or too small");
    // 2.5 becomes 2 and 3.5 becomes 4. The range is tested after rounding: for int32_t,
    // 2147483647.4 is accepted, while 2147483647.5 rounds up to 2147483648 and throws.
    double r = std::nearbyint(o);  // default rounding mode: halves to even
    // The upper bound of the range is a power of two, exact in a double.
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r >= -static_cast<double>(std::numeric_limits<T>::min()))
        throw Engine::InvalidCast("Value was either too large or too small");
    // The cast is defined only for values in range, which the test above has established;
    // infinities were rejected there too.
    return static_cast<T>(r);
}

float RoundFloat(float f) {
    double d = f;
    // Keeps two decimals: 2.346 becomes 2.35. From 1e16 on a double has no fractional digits left,
    // so rounding has nothing to do; such values, infinities and NaN pass through unchanged.
    if (std::isfinite(d) && std::fabs(d) < 1e16) d = std::nearbyint(d * 100.0) / 100.0;
    return static_cast<float>(d);
}

// One generator per thread, seeded when that thread first asks, so callers need no lock.
std::mt19937& Rng() {
    thread_local std::mt19937 rng{std::random_device{}()};
    return rng;
}

}  // namespace

std::string Util::md5file(const std::string& file) {
    try {
        return Engine::Md5::OfFile(file, Engine::Md5::Case::Upper);
    } catch (const std::runtime_error& e) {
        // Rethrown as the same type with a prefix, so handlers for std::runtime_error still match.
        throw std::runtime_error(std::string("md5file() fail, error:") + e.what());
    }
}

// Digest case is part of each function's contract: files, streams and translation signatures come
// out in upper case, byte buffers and plain text in lower case. Compare digests from the two
// groups only after bringing them to one case.
std::string Util::ComputeMD5(std::istream& content) { return Engine::Md5::Of(content, Engine::Md5::Case::Upper); }

std::string Util::md5bytes(std::optional<std::span<const uint8_t>> bytedata) {
    // A missing buffer is logged and gives an empty string, whereas a buffer of zero length is
    // hashed like any other.
    if (!bytedata) {
        Engine::Log::Error("GetMD5Hash() fail,error:Value cannot be null.");
        return "";
    }
    return Engine::Md5().Update(bytedata->data(), bytedata->size()).FinalHex(Engine::Md5::Case::Lower);
}

std::string Util::md5(std::string_view source) { return Engine::Md5::Of(source, Engine::Md5::Case::Lower); }

std::string Util::GenTransSign(std::string_view signMsg, std::string_view toLang) {
    std::string text;
    text.reserve(sizeof(AppSettings::SignSalt) + signMsg.size() + toLang.size() + 2);
    // The digest covers salt, message and language in this order, joined by underscores; changing
    // the order or a separator changes the signature.
    text.append(AppSettings::SignSalt).append("_").append(signMsg).append("_").append(toLang);
    return Engine::Md5::Of(text, Engine::Md5::Case::Upper);
}

int64_t Util::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t Util::GetSecondsTime() {
    using namespace std::chrono;
    return static_cast<int32_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

int32_t Util::Int(double o) { return RoundToInteger<int32_t>(o); }
int32_t Util::Int(std::string_view o) { return ParseInteger<int32_t>(o); }
int64_t Util::Long(double o) { return RoundToInteger<int64_t>(o); }
int64_t Util::Long(std::string_view o) { return ParseInteger<int64_t>(o); }
float Util::Float(double o) { return RoundFloat(static_cast<float>(o)); }

float Util::Float(std::string_view o) {
    // strtof needs a terminated string, which a string_view does not promise, hence the copy.
    std::string s(Trim(o));
    if (s.empty()) BadFormat(o);
    // strtof follows the C locale, which the process never changes.
    errno = 0;
    char* end = nullptr;
    float f = std::strtof(s.c_str(), &end);
    // The whole text must be consumed: "1.5x" stops at the x and is rejected.
    if (end != s.c_str() + s.size()) BadFormat(o);
    // ERANGE is also reported for results too small to represent, so only an infinite result
    // counts as overflow; tiny values are rounded like the rest.
    if (errno == ERANGE && std::isinf(f)) throw Engine::InvalidCast("Value was either too large or too small");
    return RoundFloat(f);
}

int Util::Random(int min, int max) {
    // An empty or reversed range gives min, and the distribution below needs ordered bounds.
    // Random(1, 4) yields 1, 2 or 3.
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(Rng());
}

float Util::Random(float min, float max) {
    if (max < min) std::swap(min, max);
    if (max == min) return min;
    // The distribution excludes its upper bound, so the bound is moved up by one representable
    // float to let max itself come out.
    return std::uniform_real_distribution<float>(min, std::nextafter(max, std::numeric_limits<float>::infinity()))(Rng());
}

std::string Util::Uid(std::string_view uid) {
    // Cuts at the last underscore: "a_b_42" gives "42", text without an underscore comes back
    // whole, and a trailing underscore gives an empty string.
    auto pos = uid.rfind('_');
    return std::string(pos == std::string_view::npos ? uid : uid.substr(pos + 1));
}

std::string Util::GenNewGuid() {
    unsigned char b[16];
    // RAND_bytes returns 1 on success; on any other result the thread's own generator fills all 16
    // bytes, so a GUID is still produced.
    if (RAND_bytes(b, sizeof b) != 1) {
        for (auto& c : b) c = static_cast<unsigned char>(Rng()());
    }
    // The high half of the byte is replaced and the low half kept: 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    // Only the top two bits are fixed: 0xFF becomes 0xBF, so this group's first digit is 8, 9, a
    // or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminator.
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::string Util::GetFileText(const std::string& path) {
    auto read = Engine::ReadWholeFile<std::string>(path);
    if (!read) {
        std::error_code ec;
        const bool there = std::filesystem::exists(path, ec);
        throw std::runtime_error("Could not read file '" + path + "': " + (there ? "not a readable regular file" : "no such file"));
    }
    std::string text = std::move(*read);
    // A text reader drops the UTF-8 byte-order mark.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

std::string Util::EngineDataPath() {
    std::filesystem::path package(Engine::GetApp().packagePath);
    return package.parent_path().string();
}

std::string Util::DataPath() {
    const auto& app = Engine::GetApp();
    // Both branches end in a slash, so callers can append a relative name directly.
    if (app.isMobile()) return app.persistentDataPath + "/";
    std::string data = EngineDataPath();
    auto slash = data.rfind('/');
    // The folder beside the data folder: from "/games/demo/pkg" the base is "/games/demo/".
    // Without a slash the base is empty and the result is a relative path.
    std::string base = slash == std::string::npos ? std::string() : data.substr(0, slash + 1);
    return base + std::string(AppConst::AppName) + "/";
}

std::string Util::PackagePath() { return Engine::GetApp().packagePath; }
std::string Util::LuaPackagePath() { return (std::filesystem::path(PackagePath()) / "Lua").string(); }
std::string Util::AssetsPackagePath() { return (std::filesystem::path(PackagePath()) / "data").string(); }

std::string Util::configPath() { return Engine::GetApp().persistentDataPath + "/data/lua/app/config/cfg"; }

std::string Util::outputPath() {
    namespace fs = std::filesystem;
    // Climbs two levels from the data path: "/work/proj/Assets" gives "/work".
    fs::path twoUp = fs::path(EngineDataPath()).parent_path().parent_path();
    std::string path = twoUp.string() + "/LatestRes/PackagedRes" + "/" + std::string(platformName) + "/data";
    std::error_code ec;
    // Reading this path also creates the folder. The error_code overload keeps a filesystem
    // failure from throwing, and the path is returned either way.
    fs::create_directories(path, ec);
    return path;
}

bool Util::NetAvailable() { return Engine::GetApp().reachability != Engine::Reachability::NotReachable; }
bool Util::IsWifi() { return Engine::GetApp().reachability == Engine::Reachability::ViaLocalAreaNetwork; }

int Util::CheckRuntimeFile() {
    namespace fs = std::filesystem;
    // The folders are checked only in the editor; other platforms report 0 at once. There, -1
    // means the asset folder is absent and -2 that the generated bindings folder is absent or
    // empty.
    if (Engine::GetApp().platform != Engine::Platform::Editor) return 0;
    std::error_code ec;
    if (!fs::is_directory(EngineDataPath() + "/" + AppConst::AssetDir + "/", ec)) return -1;
    fs::path glue = fs::path(EngineDataPath()) / std::string(AppConst::AppName) / "Binding" / "Generated";
    // The directory test comes first because is_empty cannot answer for a path that does not
    // exist.
    if (!fs::is_directory(glue, ec) || fs::is_empty(glue, ec)) return -2;
    return 0;
}

Engine::SceneObject* Util::Child(const Engine::SceneObject* go, std::string_view subnode) {
    return go ? go->Find(subnode) : nullptr;
}

Engine::SceneObject* Util::Peer(const Engine::SceneObject* go, std::string_view subnode) {
    // Looks the name up from the parent; a null object or one without a parent gives null.
    return go && go->parent() ? go->parent()->Find(subnode) : nullptr;
}

void Util::ClearChild(Engine::SceneObject* go) {
    if (!go) return;
    // Counting down keeps the remaining indices valid even if a destroyed child leaves the list at
    // once. The test happens before the decrement takes effect, so the unsigned index is not used
    // after passing zero.
    for (size_t i = go->childCount(); i-- > 0;) Engine::Destroy(go->GetChild(i));
}

void Util::setCameraBlendDefinitionStyle(Engine::CameraBrain* brain, int32_t style) {
    if (brain) brain->defaultBlend.style = style;
}

void Util::setCameraBlendTime(Engine::CameraBrain* brain, float time) {
    if (brain) brain->defaultBlend.time = time;
}

void Util::Log(std::string_view str) { Engine::Log::Info(str); }
void Util::LogWarning(std::string_view str) { Engine::Log::Warning(str); }
void Util::LogError(std::string_view str) { Engine::Log::Error(str); }

void Util::ClearMemory() {
    Engine::AssetBundle::UnloadUnusedAssets();
    auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    if (lua && lua->LuaState()) lua->LuaGC();
}

}  // namespace HostFramework

namespace HostFramework {

namespace {
// Looks in the class's own methods and statics first, then walks its bases recursively, so
// inherited names count as well.
bool HasMethod(const Lua::ClassInfo* cls, const std::string& name) {
    if (cls->methods.count(name) || cls->statics.count(name)) return true;
    for (auto& base : cls->bases)
        if (HasMethod(base.first, name)) return true;
    return false;
}
}  // namespace

bool Util::IsMethodDefined(const std::string& className, const std::string& methodName) {
    const Lua::ClassInfo* cls = Lua::FindClass(className);
    // An unknown class name, or a class entry not marked registered, answers false instead of
    // failing.
    return cls && cls->registered && HasMethod(cls, methodName);
}

static Lua::Registration reg([] {
    using U = Util;
    // Lua has one number type: a value without a fraction converts as a number, text parses.
    auto asText = [](const Lua::Value& o, const char* what) -> const std::string& {
        if (o.kind() != Lua::Value::Kind::Text)
            throw Engine::InvalidCast(std::string("cannot convert the value to ") + what);
        return o.AsText();
    };
    Lua::Class<Util>("HostFramework.Util")
        .Constructor<>()
        .Constant("DATA", std::string(U::DATA))
        .StaticProperty("rootPath", &U::rootPath)
        .StaticProperty("DataPath", &U::DataPath)
        .StaticProperty("LUA_HOTFIX_PATH", &U::LUA_HOTFIX_PATH)
        .StaticProperty("SECOND_HOTFIX_PATH", &U::SECOND_HOTFIX_PATH)
        .Constant("DOWNLOAD_RELATIVE_PATH", std::string(U::DOWNLOAD_RELATIVE_PATH))
        .Constant("SECOND_DOWNLOAD_RELATIVE_PATH", std::string(U::SECOND_DOWNLOAD_RELATIVE_PATH))
        .StaticProperty("PackagePath", &U::PackagePath)
        .StaticProperty("LuaPackagePath", &U::LuaPackagePath)
        .StaticProperty("AssetsPackagePath", &U::AssetsPackagePath)
        .StaticProperty("configPath", &U::configPath)
        .StaticProperty("outputPath", &U::outputPath)
        .Constant("platformName", std::string(U::platformName))
        .Static("md5file", &U::md5file)
        .Static("md5bytes",
                [](std::optional<Lua::Bytes> b) {
                    if (!b) return U::md5bytes(std::nullopt);
                    return U::md5bytes(std::span<const uint8_t>(b->data(), b->size()));
                })
        .Static("md5", [](std::string_view s) { return U::md5(s); })
        .Static("GenTransSign", [](std::string_view m, std::string_view l) { return U::GenTransSign(m, l); })
        .Static("GetTime", &U::GetTime)
        .Static("GetSecondsTime", &U::GetSecondsTime)
        .Static("Int",
                [asText](Lua::Value o) {
                    if (o.IsNil()) return int32_t(0);
                    if (o.kind() == Lua::Value::Kind::Number) return U::Int(o.AsNumber());
                    return U::Int(std::string_view(asText(o, "Int32")));
                })
        .Static("Long",
                [asText](Lua::Value o) {
                    if (o.IsNil()) return int64_t(0);
                    if (o.kind() == Lua::Value::Kind::Number) return U::Long(o.AsNumber());
                    return U::Long(std::string_view(asText(o, "Int64")));
                })
        .Static("Float",
                [asText](Lua::Value o) {
                    if (o.IsNil()) return 0.0f;
                    if (o.kind() == Lua::Value::Kind::Number) return U::Float(o.AsNumber());
                    return U::Float(std::string_view(asText(o, "Single")));
                })
        // Script numbers do not say integer or float, so the bounds choose: whole numbers take the
        // integer form (max exclusive), except a range one wide, where it could only give min
        // (Random(0.0, 1.0) would always be 0); anything else takes the float form (max inclusive).
        .Static("Random",
                [](double min, double max) -> double {
                    const bool whole = std::floor(min) == min && std::floor(max) == max &&
                                       std::fabs(min) < 2147483648.0 && std::fabs(max) < 2147483648.0;
                    if (whole && max - min != 1.0) return U::Random(int(min), int(max));
                    return U::Random(float(min), float(max));
                })
        .Static("Uid", [](std::string_view s) { return U::Uid(s); })
        .Static("GetString", [](Lua::Bytes b) { return b; })
        .Static("GetByte", [](Lua::Bytes s) { return s; })
        .Static("GenNewGuid", &U::GenNewGuid)
        .Static("Child", [](Engine::SceneObject* go, std::string_view sub) { return U::Child(go, sub); })
        .Static("Peer", [](Engine::SceneObject* go, std::string_view sub) { return U::Peer(go, sub); })
        .Static("ClearChild", &U::ClearChild)
        .Static("setCameraBlendDefinitionStyle", &U::setCameraBlendDefinitionStyle)
        .Static("setCameraBlendTime", &U::setCameraBlendTime)
        .Static("GetFileText", &U::GetFileText)
        .StaticProperty("NetAvailable", &U::NetAvailable)
        .StaticProperty("IsWifi", &U::IsWifi)
        .Static("Log", [](std::string_view s) { U::Log(s); })
        .Static("LogWarning", [](std::string_view s) { U::LogWarning(s); })
        .Static("LogError", [](std::string_view s) { U::LogError(s); })
        // The calling state first: objects only its garbage still refers to are unused.
        .Static("ClearMemory",
                [](lua_State* L) {
                    lua_gc(L, LUA_GCCOLLECT, 0);
                    U::ClearMemory();
                })
        .Static("CheckEnvironment", &U::CheckEnvironment)
        .Static("CheckRuntimeFile", &U::CheckRuntimeFile)
        .Static("IsMethodDefined", &U::IsMethodDefined);
});

}  // namespace HostFramework
