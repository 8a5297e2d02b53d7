/*
 * Fixes the texts under which managers are looked up, as when ProcInit passes Lua to GetManager to
 * reach the script host.
 */
#pragma once
// Registry names of the managers.
namespace HostFramework::ManagerName {
inline constexpr const char* Version = "VersionManager";
inline constexpr const char* Lua = "LuaManager";
inline constexpr const char* Game = "GameManager";
// The constant and its text differ here: Timer stands for "TimeManager". Lookups go by the text,
// so write the constant rather than a text guessed from it.
inline constexpr const char* Timer = "TimeManager";
inline constexpr const char* Sound = "SoundManager";
inline constexpr const char* Resource = "ResourceManager";
inline constexpr const char* Thread = "ThreadManager";
inline constexpr const char* ObjectPool = "ObjectPoolManager";
// The text is the short form "SceneMgr", unlike its neighbours.
inline constexpr const char* Scene = "SceneMgr";
inline constexpr const char* Update = "UpdateManager";
inline constexpr const char* Command = "CommandManager";
inline constexpr const char* SecondUpdate = "SecondUpdate";
inline constexpr const char* UI = "UI";
inline constexpr const char* Network = "Network";
inline constexpr const char* ReportError = "ReportErrorManager";
inline constexpr const char* Event = "EventManager";
inline constexpr const char* TCP = "TCP";
inline constexpr const char* Database = "DatabaseManager";
inline constexpr const char* AppleSignIn = "AppleSignInManager";
}  // namespace HostFramework::ManagerName
