#include "platform/SignInManager.h"

#include "lua/Lua.h"

#include <execinfo.h>


#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "platform/PlatformUtils.h"
#include "sdk/Java.h"
#include "sdk/Services.h"

namespace HostFramework {

namespace {

const char* const kGPlusHelper = "com.zarvo.GPlusHelper";

bool OnAndroid() { return Engine::GetApp().platform == Engine::Platform::Android; }

// Only the depth of the native stack: its addresses would show the process's memory layout in the log.
std::string StackTrace() {
    // At most 64 frames are collected, so a deeper stack is reported as 64.
    void* frames[64];
    return std::to_string(::backtrace(frames, 64)) + " native frames";
}

// A missing or null member gives an empty text. A string comes back without its quotes, other
// values as their JSON text: the number 42 becomes "42".
std::string MemberText(const nlohmann::json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Google and Huawei answers share one layout but for the names of the token and the id. The error
// raised for a bad answer never quotes it: the answer carries a token.
void HandleAnswer(SignInProviderBase& p, const std::string& jsonStr, const char* tokenKey, const char* idKey,
                  const char* flagKey) {
    Engine::Log::Info("LoginCallBack Traceback: " + StackTrace());
    // Cleared before parsing, so an answer that raises an error below still ends the request.
    p.isLogging = false;
    // The last argument turns parse exceptions off; bad input comes back as a discarded value,
    // which the next check catches.
    auto doc = nlohmann::json::parse(jsonStr, nullptr, false);
    // The message gives just the size, enough to tell an empty answer from a cut one.
    if (doc.is_discarded() || !doc.is_object())
        throw Engine::ArgumentError("sign-in answer is not a JSON object (" + std::to_string(jsonStr.size()) + " bytes)");
    auto ok = doc.find("isSuccess");
    // A text such as "true" or a number 1 is refused here: get<bool> below needs a real boolean.
    if (ok == doc.end() || !ok->is_boolean()) throw Engine::ArgumentError("sign-in answer has no boolean \"isSuccess\"");
    if (ok->get<bool>()) {
        p.tokenString = MemberText(doc, tokenKey);
        p.UserID = MemberText(doc, idKey);
        // The flag is written last, after the token and the id are stored.
        Engine::GetPrefs().SetInt(flagKey, 1);
    } else {
        Engine::GetPrefs().SetInt(flagKey, 0);
    }
}

// Makes a provider, runs its Init and files it under its channel, replacing one already there.
template <class Provider>
void RegisterProvider(const char* channel) {
    auto p = std::make_shared<Provider>();
    p->Init();
    SignInManager::managers[channel] = p;
}

// Points the bridge's answer slot at the provider. The slot holds it weakly: a provider replaced in
// the dispatcher goes away.
template <class Provider>
void ListenForAnswers(Provider& provider, PlatformUtils::LoginCallback& slot) {
    std::weak_ptr<Provider> self = std::static_pointer_cast<Provider>(provider.shared());
    slot = [self](const std::string& json) {
        if (auto p = self.lock()) p->OnAnswer(json);
    };
}

}  // namespace

// The pointer is borrowed from the map and holds just as long as the channel's entry does, so
// callers use it at once and do not keep it.
ISignInManager* SignInManager::Find(const std::string& channel) {
    // Looked up with find, since operator[] would add an empty entry for an unknown channel and
    // scripts would see it in the list.
    auto it = managers.find(channel);
    return it == managers.end() ? nullptr : it->second.get();
}

bool SignInManager::hasSignInAbility(const std::string& channel) { return Find(channel) != nullptr; }

void SignInManager::Login(const std::string& channel) {
    // An unknown channel is ignored without an error; hasSignInAbility tells the caller
    // beforehand.
    if (auto* m = Find(channel)) m->Login();
}

bool SignInManager::IsLogging(const std::string& channel) {
    auto* m = Find(channel);
    return m && m->IsLogging();
}

void SignInManager::Logout(const std::string& channel) {
    if (auto* m = Find(channel)) m->Logout();
}

bool SignInManager::hasLogin(const std::string& channel) {
    auto* m = Find(channel);
    return m && m->hasLogin();
}

int32_t SignInManager::LoginResultState(const std::string& channel) {
    auto* m = Find(channel);
    // An unknown channel gives 0, the same number Login puts into loginState at the start of a
    // request.
    return m ? m->LoginResultState() : 0;
}

void SignInManager::GetUserIDAndToken(const std::string& channel, std::optional<std::string>& userID,
                                      std::optional<std::string>& token) {
    // Both are emptied first, so a caller that reuses its variables does not read the values of an
    // earlier channel when nobody is logged in.
    userID.reset();
    token.reset();
    // A true hasLogin means the channel was found, so the second Find needs no null check.
    if (hasLogin(channel)) Find(channel)->GetUserIDAndToken(userID, token);
}

void SignInManager::GetProfile(const std::string& channel, std::optional<std::string>& name,
                               std::optional<std::string>& gender, std::optional<std::string>& email) {
    // Without a login, name and gender are empty texts while email has no value at all; callers
    // can see the difference.
    name = "";
    gender = "";
    email.reset();
    if (hasLogin(channel)) Find(channel)->GetProfile(name, gender, email);
}

// Google

void GoogleSignInManager::Register() { RegisterProvider<GoogleSignInManager>("GoogleSignIn"); }

void GoogleSignInManager::Init() { ListenForAnswers(*this, PlatformUtils::onGPlusLoginCallback); }

void GoogleSignInManager::Login() {
    // Elsewhere there is no Java helper to call, so the request ends here with isLogging false.
    if (!OnAndroid()) {
        isLogging = false;
        return;
    }
    // Set before the call: if the answer came while the call was still running, setting it
    // afterwards would leave the provider signing in with nothing more to come.
    isLogging = true;
    loginState = 0;
    try {
        Sdk::JavaClass cls(Sdk::Services::Get().java(), kGPlusHelper);
        cls.CallStatic("login");
    } catch (...) {
        // No answer will come for a call that failed: do not stay signing in for ever.
        isLogging = false;
        // The caller still gets the error; the handler only repairs the state.
        throw;
    }
    Engine::Log::Info("LoginGoogleBack");
}

void GoogleSignInManager::Logout() {
    if (OnAndroid()) {
        Sdk::JavaClass cls(Sdk::Services::Get().java(), kGPlusHelper);
        cls.CallStatic("logout");
    }
    // The saved flag is cleared on every platform, also where no Java call was made.
    Engine::GetPrefs().SetInt("G_LOGIN", 0);
}

// Asks the Java helper for the live state instead of reading the saved G_LOGIN flag, so the two
// can differ.
bool GoogleSignInManager::hasLogin() {
    if (!OnAndroid()) return false;
    Sdk::JavaClass cls(Sdk::Services::Get().java(), kGPlusHelper);
    return cls.CallStaticBool("hasLogined");
}

void GoogleSignInManager::LogoutCallBack() {
    tokenString.clear();
    UserID.clear();
}

void GoogleSignInManager::OnAnswer(const std::string& jsonStr) { HandleAnswer(*this, jsonStr, "idToken", "gPlusId", "G_LOGIN"); }

// Huawei

void HuaWeiSignInManager::Register() { RegisterProvider<HuaWeiSignInManager>("HuaWeiSignIn"); }

void HuaWeiSignInManager::Init() { ListenForAnswers(*this, PlatformUtils::onHuaWeiLoginCallback); }

// Differs from the Google answer just in the two member names and the preference key.
void HuaWeiSignInManager::OnAnswer(const std::string& jsonStr) {
    HandleAnswer(*this, jsonStr, "accessToken", "huaweiOpenId", "HW_LOGIN");
}

// Facebook

void FacebookSignInManager::Register() { SignInManager::managers["FacebookSignIn"] = std::make_shared<FacebookSignInManager>(); }

// Starts a login unless the SDK is not ready or a request is already running; in both cases it
// logs a line and changes no state. The outcome arrives in the callback, which ends the request.
void FacebookSignInManager::Login() {
    auto& sdk = Sdk::Services::Get().facebook();
    if (!sdk.IsInitialized()) {
        Engine::Log::Info("facebook is not initialized.");
        return;
    }
    if (isLogging) {
        Engine::Log::Info("facebook is trying to login...");
        return;
    }
    loginState = 0;
    // Set before the SDK call, so a callback that runs inside that call can clear it for good.
    isLogging = true;
    // A weak handle keeps a pending login from holding a replaced provider alive; the callback
    // then returns without touching anything.
    std::weak_ptr<FacebookSignInManager> self = std::static_pointer_cast<FacebookSignInManager>(shared());
    sdk.LogInWithReadPermissions({"public_profile"}, [self](const Sdk::FacebookLoginResult& result) {
        auto p = self.lock();
        if (!p) return;
        // Fetched anew, as the callback may run long after the outer reference was taken.
        auto& sdk = Sdk::Services::Get().facebook();
        bool signedIn = sdk.IsLoggedIn();
        Engine::Log::Info(std::string("facebook LoginCallback ") + (signedIn ? "True" : "False") + " " +
                          (result.cancelled ? "True" : "False") + " " + result.error);
        if (result.accessToken) Engine::Log::Info("facebook result AccessTokenUserId " + result.accessToken->userId);
        // Tested before signedIn: a user who cancels may still have an earlier session, and
        // cancelling leaves FB_LOGIN as it was.
        if (result.cancelled) {
            Engine::Log::Info("facebook login canceled.");
        } else if (signedIn) {
            Engine::Log::Info("facebook login Success ");
            Engine::GetPrefs().SetInt("FB_LOGIN", 1);
            // The SDK can report a session without a token in this result; the stored id and token
            // then stay unchanged.
            if (result.accessToken) {
                p->UserID = result.accessToken->userId;
                p->tokenString = result.accessToken->tokenString;
            }
        } else {
            Engine::Log::Error("facebook login Error: " + result.error);
            Engine::GetPrefs().SetInt("FB_LOGIN", 0);
        }
        // Reached from all three outcomes, so a new Login is accepted afterwards.
        p->isLogging = false;
    });
    Engine::Log::Info("facebook LogInWithReadPermissions");
}

void FacebookSignInManager::Logout() {
    Sdk::Services::Get().facebook().LogOut();
    // Also ends a pending request, otherwise the guard in Login would refuse the next attempt
    // until its callback came.
    isLogging = false;
    Engine::GetPrefs().SetInt("FB_LOGIN", 0);
}

bool FacebookSignInManager::hasLogin() { return Sdk::Services::Get().facebook().IsLoggedIn(); }

}  // namespace HostFramework

namespace HostFramework {

// The providers reach the scripts only as opaque handles in `managers`; every call goes through
// the dispatcher. The results of GetUserIDAndToken and GetProfile come back as extra results.
static Lua::Registration reg([] {
    using S = SignInManager;
    using Text = Lua::Out<std::optional<std::string>>;
    Lua::Class<ISignInManager>("HostFramework.ISignInManager");
    Lua::Class<SignInManager>("HostFramework.SignInManager")
        .StaticProperty("managers",
                        [](lua_State* L) {
                            // Sized for the map's entries in the hash part, since the keys are
                            // channel names and not indexes. The table is a fresh copy: a script
                            // that changes it does not change managers.
                            lua_createtable(L, 0, int(S::managers.size()));
                            for (auto& [channel, provider] : S::managers) {
                                lua_pushlstring(L, channel.data(), channel.size());
                                Lua::Stack<std::shared_ptr<ISignInManager>>::Push(L, provider);
                                // Takes the key and the provider off the stack, which leaves the
                                // table on top for the next round.
                                lua_rawset(L, -3);
                            }
                            // The reference is taken while the table is still on the stack; the
                            // pop then restores the stack to its height on entry.
                            Lua::Value v(Lua::Ref(L, -1));
                            lua_pop(L, 1);
                            return v;
                        })
        .Static("hasSignInAbility", &S::hasSignInAbility)
        .Static("Login", &S::Login)
        .Static("IsLogging", &S::IsLogging)
        .Static("Logout", &S::Logout)
        .Static("hasLogin", &S::hasLogin)
        .Static("LoginResultState", &S::LoginResultState)
        .Static("GetUserIDAndToken",
                [](const std::string& channel, Text& userID, Text& token) {
                    S::GetUserIDAndToken(channel, userID.value, token.value);
                })
        .Static("GetProfile", [](const std::string& channel, Text& name, Text& gender, Text& email) {
            S::GetProfile(channel, name.value, gender.value, email.value);
        });
});

}  // namespace HostFramework
