#pragma once
// The Java side of the phone: classes with static methods reached by name, answering from the sim
// configuration. A class or method that does not exist raises JavaException, as the real bridge
// raises the Java error into the caller.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sdk/FrameQueue.h"
#include "sdk/SimConfig.h"

namespace Sdk {

struct JavaException : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JavaEnv {
public:
    enum class Returns { Void, Boolean, String };
    using Value = std::variant<std::monostate, bool, std::string>;
    using Args = std::vector<std::string>;
    struct Method {
        Returns returns;
        std::function<Value(const Args&)> body;
        size_t arity = 0;  // text arguments; a call with another count is another signature
    };
    // One call as the Java side saw it.
    struct CallRecord {
        std::string method;  // "Class.method"
        Args args;
    };

    // The object that the Java sign-in classes address their answers to.
    static constexpr const char* kBridgeObject = "Singleton-PlatformUtils";
    // The object that the Huawei purchase helper addresses its answers to.
    static constexpr const char* kPurchaseObject = "Singleton-IAPManagerHuaWei";

    JavaEnv(FrameQueue& frames, const Messenger& messenger);
    // Rebuilds the classes from the configuration and schedules the answers the Java side sends on
    // its own (Huawei sign-in and Huawei purchase results).
    void Configure(const SimConfig& config);

    // Adds or replaces a static method (tests and further stand-ins).
    void Define(const std::string& cls, const std::string& method, Method m);
    void Remove(const std::string& cls, const std::string& method = {});

    bool HasClass(std::string_view cls) const;
    Value Call(std::string_view cls, std::string_view method, Returns returns, const Args& args = {});

    int OpenHandles() const { return openHandles_; }
    std::vector<std::string> Calls() const;  // "Class.method" in call order
    const std::vector<CallRecord>& CallsWithArguments() const { return calls_; }

private:
    friend class JavaClass;
    void DefinePurchaseHelper(const SimConfig::Java::HuaweiPurchase& sim);
    // Sends `answer` to `object` after its frames, addressed to `method`.
    void Answer(const char* object, const char* method, const JavaAnswer& answer);

    FrameQueue& frames_;
    const Messenger& messenger_;
    std::map<std::string, std::map<std::string, Method, std::less<>>, std::less<>> classes_;
    std::vector<CallRecord> calls_;
    int openHandles_ = 0;
    bool gplusSignedIn_ = false;
};

// A handle on one Java class, held for one call and released with the object.
class JavaClass {
public:
    JavaClass(JavaEnv& env, std::string name);  // throws when the class does not exist
    ~JavaClass();
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    void CallStatic(std::string_view method, const JavaEnv::Args& args = {});
    bool CallStaticBool(std::string_view method);
    std::string CallStaticString(std::string_view method);

private:
    JavaEnv& env_;
    std::string name_;
};

}  // namespace Sdk
