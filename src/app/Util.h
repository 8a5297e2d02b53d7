#pragma once
// Static helpers shared by the host and the scripts: digests, Unix time, conversions of script
// values, a request signature, logging and a few environment queries.
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "lua/HostClass.h"

namespace Engine {
class CameraBrain;
}

namespace HostFramework {

class Util {
public:
    static constexpr std::string_view DATA = "data";
    static std::string rootPath() { return "Assets/Zarvo"; }

    // Path roots. The product runs the android profile: the data path is the persistent folder.
    static std::string DataPath();
    static std::string LUA_HOTFIX_PATH() { return DataPath() + "data/"; }
    static std::string SECOND_HOTFIX_PATH() { return DataPath() + ".upd_second/"; }
    static constexpr std::string_view DOWNLOAD_RELATIVE_PATH = "data/";
    static constexpr std::string_view SECOND_DOWNLOAD_RELATIVE_PATH = ".upd_second/";
    static std::string PackagePath();
    static std::string LuaPackagePath();
    static std::string AssetsPackagePath();
    static std::string configPath();
    static std::string outputPath();  // a development folder, created when missing
    static constexpr std::string_view platformName = "android";
    // The engine's application data path: the folder that holds the packaged-resources folder.
    static std::string EngineDataPath();

    static bool NetAvailable();
    static bool IsWifi();
    // 0 off the editor; -1 without the packaged-resources folder; -2 without generated binding glue.
    static int CheckRuntimeFile();

    // Scene-tree helpers; nothing for a missing object.
    static Engine::SceneObject* Child(const Engine::SceneObject* go, std::string_view subnode);
    static Engine::SceneObject* Peer(const Engine::SceneObject* go, std::string_view subnode);
    static void ClearChild(Engine::SceneObject* go);
    // The default blend of a camera brain: its curve style, or its length in seconds.
    static void setCameraBlendDefinitionStyle(Engine::CameraBrain* brain, int32_t style);
    static void setCameraBlendTime(Engine::CameraBrain* brain, float time);
    template <class T>
    static T* Add(Engine::SceneObject* go) {
        if (!go) return nullptr;
        for (T* c : go->GetComponents<T>()) Engine::DestroyImmediate(c);
        return go->AddComponent<T>();
    }
    template <class T>
    static T* Get(const Engine::SceneObject* go, std::string_view subnode) {
        Engine::SceneObject* child = Child(go, subnode);
        return child ? child->GetComponent<T>() : nullptr;
    }

    // Digests. Files, streams and the signature in upper-case hex; bytes and texts in lower case.
    static std::string md5file(const std::string& file);  // throws "md5file() fail, error:..."
    static std::string ComputeMD5(std::istream& content);  // from the current position to the end
    static std::string md5bytes(std::optional<std::span<const uint8_t>> bytedata);
    static std::string md5(std::string_view source);
    static std::string GenTransSign(std::string_view signMsg, std::string_view toLang);

    static int64_t GetTime();         // milliseconds since the Unix epoch
    static int32_t GetSecondsTime();  // seconds since the Unix epoch

    // Conversions of script values: numbers round half to even, texts parse, a missing value is 0.
    // Anything else raises Engine::InvalidCast.
    static int32_t Int(double o);
    static int32_t Int(std::string_view o);
    static int32_t Int(std::nullptr_t) { return 0; }
    static int64_t Long(double o);
    static int64_t Long(std::string_view o);
    static int64_t Long(std::nullptr_t) { return 0; }
    static float Float(double o);
    static float Float(std::string_view o);
    static float Float(std::nullptr_t) { return 0.0f; }

    static int Random(int min, int max);        // min inclusive, max exclusive
    static float Random(float min, float max);  // both inclusive
    static std::string Uid(std::string_view uid);
    static std::string GenNewGuid();

    static std::string GetFileText(const std::string& path);  // read errors pass to the caller

    static void Log(std::string_view str);
    static void LogWarning(std::string_view str);
    static void LogError(std::string_view str);

    // Frees the engine's asset objects that nothing refers to any more, then collects the script
    // host's state (when the script manager is registered and running).
    static void ClearMemory();

    static bool CheckEnvironment() { return true; }
    // Whether the scripts can name a host class of that full name with a method of that name.
    static bool IsMethodDefined(const std::string& className, const std::string& methodName);

    // Defined by the script host.
    static void CallMethod(const std::string& module, const std::string& func);
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::Util);
