#pragma once
// What the hot update takes from the rest of the shell: the event bus, background jobs, the funnel,
// path roots and the package settings, reached through the registry. Tests may replace the event,
// job and funnel paths with their own functions.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Waitable.h"

namespace HostFramework {

// A background job as the update waits on it: finished, and the failure's text if it failed.
class ThreadJob;

class UpdateJob : public Engine::Waitable {
public:
    virtual std::optional<std::string> error() const = 0;
    // The job manager's handle when the job runs there (what the scripts are given), else nothing.
    virtual std::shared_ptr<ThreadJob> threadJob() const { return nullptr; }
};

struct UpdateServices {
    // Dispatches an event on the bus; callable from any thread (events raised off the main thread
    // reach the listeners in the bus's next frame step).
    static inline std::function<void(const std::string& id, std::any param)> dispatch;
    // Starts a job and returns its handle at once. Default: the job manager, else the engine's pool.
    static inline std::function<std::shared_ptr<UpdateJob>(std::function<void()> body)> startJob;
    // Sends a funnel stage; `waiting` selects the form that holds the event until analytics is ready.
    static inline std::function<void(const std::string& stage, bool waiting)> track;

    // Whether the event bus exists yet (the version check waits for it). Default: a manager is
    // registered under "EventManager".
    static inline std::function<bool()> busReady;


    static void Dispatch(const std::string& id, std::any param);
    static std::shared_ptr<UpdateJob> StartJob(std::function<void()> body);
    // A funnel stage "hotfix" to analytics (and to attribution too unless told otherwise).
    static void Track(const std::string& stage, bool waiting, bool toAttribution = true);
    static bool BusReady();

    static std::string PackageName();
    static std::string UpdateServerUrl();
    // Path roots: the persistent data folder with a trailing "/", the hot-update root below it and the
    // second download root.
    static std::string DataPath();
    static std::string LUA_HOTFIX_PATH();
    static std::string SECOND_HOTFIX_PATH();
};

}  // namespace HostFramework
