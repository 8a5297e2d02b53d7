/*
 * Answers static calls by class and method name from a table of functions that Configure fills.
 * JavaClass checks that its class exists and passes calls to JavaEnv::Call, which matches the
 * signature, records the call and runs the body. Later results go through the shared frame queue
 * and then the messenger to a named object. The environment keeps references to both, and queued
 * actions hold its address, so the queue must not run them once it is gone.
 */
#include "sdk/Java.h"

namespace Sdk {

namespace {
const char* const kPlatformHelper = "com.utility.PlatformHelper";
const char* const kGPlusHelper = "com.zarvo.GPlusHelper";
const char* const kPurchaseHelper = "com.zarvo.HuaWeiPurchaseHelper";

const char* ReturnsName(JavaEnv::Returns r) {
    switch (r) {
        case JavaEnv::Returns::Void: return "void";
        case JavaEnv::Returns::Boolean: return "boolean";
        case JavaEnv::Returns::String: return "java.lang.String";
    }
    return "?";
}
}  // namespace

JavaEnv::JavaEnv(FrameQueue& frames, const Messenger& messenger) : frames_(frames), messenger_(messenger) {
    Configure(SimConfig{});
}

// Starts the table and the call list afresh but leaves the open handle count and the frame queue
// alone. Answers posted earlier would still arrive, so a caller that wants them gone clears the
// queue first, as Services::Configure does.
void JavaEnv::Configure(const SimConfig& config) {
    classes_.clear();
    calls_.clear();
    const auto& j = config.java;
    gplusSignedIn_ = j.gplusSignedIn;

    auto text = [](std::string v) { return [v](const Args&) { return Value(v); }; };
    Define(kPlatformHelper, "getDeviceId", {Returns::String, text(j.deviceId)});
    Define(kPlatformHelper, "getAppVersionCode", {Returns::String, text(j.versionCode)});
    Define(kPlatformHelper, "getAppVersionName", {Returns::String, text(j.versionName)});
    Define(kPlatformHelper, "isLiuhai", {Returns::Boolean, [notch = j.notch](const Args&) { return Value(notch); }});

    // Google sign-in: the answer comes back later as a message to the bridge object, and the helper
    // remembers whether it is signed in.
    Define(kGPlusHelper, "login", {Returns::Void, [this, answer = j.gplusLogin](const Args&) {
               // Until this action runs, hasLogined keeps its old answer. A logout in between is
               // overridden when the answer says isSuccess true.
               frames_.Post(answer.frames, [this, answer] {
                   // Parsing without exceptions lets a text that is not JSON through: the flag
                   // stays as it was and the text is still sent.
                   auto doc = nlohmann::json::parse(answer.text, nullptr, false);
                   if (doc.is_object() && doc.contains("isSuccess") && doc["isSuccess"].is_boolean())
                       gplusSignedIn_ = doc["isSuccess"].get<bool>();
                   // Sent after the flag is set, so a receiver that asks hasLogined at once gets
                   // the new state.
                   messenger_.Send(kBridgeObject, "OnGPlusSignIn", answer.text);
               });
               return Value();
           }});
    Define(kGPlusHelper, "hasLogined", {Returns::Boolean, [this](const Args&) { return Value(gplusSignedIn_); }});
    Define(kGPlusHelper, "logout", {Returns::Void, [this](const Args&) {
               gplusSignedIn_ = false;
               return Value();
           }});

    DefinePurchaseHelper(j.huaweiPurchase);

    // Runs after the definitions, which would otherwise put the removed entries back. Class names
    // contain dots too, so the full name is tried as a class first;
    // "com.utility.PlatformHelper.isLiuhai" is no class and is split at its last dot into class
    // and method.
    for (const auto& name : j.missing) {
        if (classes_.count(name)) {
            Remove(name);
            continue;
        }
        auto dot = name.rfind('.');
        if (dot != std::string::npos) Remove(name.substr(0, dot), name.substr(dot + 1));
    }

    // These are posted whether or not "missing" took the classes away.
    for (const auto& answer : j.huaweiAnswers) Answer(kBridgeObject, "OnHuaWeiSignIn", answer);
    for (const auto& answer : j.huaweiPurchase.unasked) Answer(kPurchaseObject, "OnPurchaseCallback", answer);
}

// The text is copied, but object and method are kept as bare pointers until the action runs, so
// pass literals or constants.
void JavaEnv::Answer(const char* object, const char* method, const JavaAnswer& answer) {
    frames_.Post(answer.frames, [this, object, method, text = answer.text] { messenger_.Send(object, method, text); });
}

// The purchase helper answers the product list in two messages (the service's readiness, then the
// list) and each purchase with the purchase's JSON text.
void JavaEnv::DefinePurchaseHelper(const SimConfig::Java::HuaweiPurchase& sim) {
    // The bodies hold their own copy of sim, since they run long after the configuration passed in
    // may be gone.
    Define(kPurchaseHelper, "initProductList", {Returns::Void, [this, sim](const Args&) {
               Answer(kPurchaseObject, "OnPuchaseInit", sim.init);
               Answer(kPurchaseObject, "OnLoadProductList", sim.productList);
               return Value();
           }, 1});
    Define(kPurchaseHelper, "purchaseItem", {Returns::Void, [this, sim](const Args& args) {
               // Call has already checked the count of 2, so args[0] exists. The second argument
               // is not used here but is kept in the call record.
               auto it = sim.purchases.find(args[0]);
               Answer(kPurchaseObject, "OnPurchaseCallback", it == sim.purchases.end() ? sim.defaultPurchase : it->second);
               return Value();
           }, 2});
    Define(kPurchaseHelper, "consumeOwnedPurchase", {Returns::Void, [](const Args&) { return Value(); }, 1});
}

void JavaEnv::Define(const std::string& cls, const std::string& method, Method m) {
    classes_[cls][method] = std::move(m);
}

// An empty method removes the whole class. A class that loses its last method this way still
// exists: HasClass stays true and calls raise NoSuchMethodError.
void JavaEnv::Remove(const std::string& cls, const std::string& method) {
    auto it = classes_.find(cls);
    if (it == classes_.end()) return;
    if (method.empty())
        classes_.erase(it);
    else
        it->second.erase(method);
}

bool JavaEnv::HasClass(std::string_view cls) const { return classes_.find(cls) != classes_.end(); }

JavaEnv::Value JavaEnv::Call(std::string_view cls, std::string_view method, Returns returns, const Args& args) {
    auto c = classes_.find(cls);
    if (c == classes_.end()) throw JavaException("java.lang.ClassNotFoundException: " + std::string(cls));
    auto m = c->second.find(method);
    // A method of another return type or argument count is another signature, so it is just as missing.
    if (m == c->second.end() || m->second.returns != returns || m->second.arity != args.size()) {
        std::string params;
        for (size_t i = 0; i < args.size(); ++i) params += i ? ", java.lang.String" : "java.lang.String";
        throw JavaException("java.lang.NoSuchMethodError: no static method " + std::string(cls) + "." +
                            std::string(method) + "(" + params + ") returning " + ReturnsName(returns));
    }
    // Only calls that found their method are recorded, and before the body runs, so a call made
    // from inside it is listed after this one.
    calls_.push_back({std::string(cls) + "." + std::string(method), args});
    auto body = m->second.body;  // the body may redefine methods
    return body(args);
}

std::vector<std::string> JavaEnv::Calls() const {
    std::vector<std::string> names;
    for (const auto& c : calls_) names.push_back(c.method);
    return names;
}

// The count goes up only after the check: a constructor that throws gets no destructor call, so
// the two stay in balance.
JavaClass::JavaClass(JavaEnv& env, std::string name) : env_(env), name_(std::move(name)) {
    if (!env_.HasClass(name_)) throw JavaException("java.lang.ClassNotFoundException: " + name_);
    ++env_.openHandles_;
}

JavaClass::~JavaClass() { --env_.openHandles_; }

void JavaClass::CallStatic(std::string_view method, const JavaEnv::Args& args) {
    env_.Call(name_, method, JavaEnv::Returns::Void, args);
}

bool JavaClass::CallStaticBool(std::string_view method) {
    // Call compares the declared return type only; a body that yields another kind of value makes
    // std::get throw std::bad_variant_access.
    return std::get<bool>(env_.Call(name_, method, JavaEnv::Returns::Boolean));
}

std::string JavaClass::CallStaticString(std::string_view method) {
    return std::get<std::string>(env_.Call(name_, method, JavaEnv::Returns::String));
}

}  // namespace Sdk
