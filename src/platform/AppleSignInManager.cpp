#include "platform/AppleSignInManager.h"

#include "lua/Lua.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "sdk/Services.h"

namespace HostFramework {

bool AppleSignInManager::isAppleSinginAvaliable() {
    return Sdk::Services::Get().appleAuth().IsCurrentPlatformSupported(Engine::PlatformName(Engine::GetApp().platform));
}

void AppleSignInManager::Start() {
    Engine::Log::Info("AppleSignInManager Start");
    if (isAppleSinginAvaliable())
        _appleAuthManager = Sdk::Services::Get().appleAuth().CreateManager(std::make_shared<Sdk::ApplePayloadReader>());
}

void AppleSignInManager::Update() {
    if (_appleAuthManager) _appleAuthManager->Update();
}

void AppleSignInManager::SignInWithApple() {
    if (!_appleAuthManager) throw Engine::NullReference("Sign in with Apple is not available here");
    // Both callbacks keep this reference and test it before use, because the answer may come after
    // the component is gone.
    Engine::Ref<AppleSignInManager> self(this);
    _appleAuthManager->LoginWithAppleId(
        Sdk::AppleLoginOptions::IncludeEmailAndFullName,
        [self](const Sdk::AppleCredential& credential) {
            if (!self) return;
            self->UserID = credential.user;
            Engine::Log::Info("Sign-in with Apple successfully done. UserID: " + credential.user);
            // The token's elements are copied one for one into the string; nothing is decoded or
            // checked here.
            self->tokenString.assign(credential.identityToken.begin(), credential.identityToken.end());
            // A failure leaves loginState, UserID and tokenString as they were, so after an
            // earlier success the old values stay readable.
            self->loginState = 1;
            self->isInLogging = false;
            self->isLoggin = true;
        },
        [self](const Sdk::AppleError& error) {
            if (!self) return;
            self->isInLogging = false;
            Engine::Log::Warning("Sign in with Apple failed " + error.codeName + " " + error.text);
        });
}

void AppleSignInManager::Logout() {
    tokenString.clear();
    UserID.clear();
}

void AppleSignInManager::GetUserIDAndToken(std::optional<std::string>& userID, std::optional<std::string>& token) const {
    // Both outputs get a value even before a sign-in: an empty text, not nullopt.
    userID = UserID;
    token = tokenString;
}

void AppleSignInManager::GetProfile(std::optional<std::string>& name, std::optional<std::string>& gender,
                                    std::optional<std::string>& email) const {
    // Present but empty texts: nothing from the credential is kept for a profile.
    name = "";
    gender = "";
    email = "";
}

}  // namespace HostFramework

namespace HostFramework {

static Lua::Registration reg([] {
    using A = AppleSignInManager;
    using Text = Lua::Out<std::optional<std::string>>;
    // Methods that fill reference parameters are bound through lambdas, which pass the value
    // inside each Lua::Out as the reference to fill.
    Lua::Class<AppleSignInManager>("HostFramework.AppleSignInManager")
        .Base<Manager>()
        .Static("isAppleSinginAvaliable", &A::isAppleSinginAvaliable)
        .Method("Login", &A::Login)
        .Method("SignInWithApple", &A::SignInWithApple)
        .Method("IsLogging", &A::IsLogging)
        .Method("hasLogin", &A::hasLogin)
        .Method("Logout", &A::Logout)
        .Method("GetUserIDAndToken", [](A& a, Text& userID, Text& token) { a.GetUserIDAndToken(userID.value, token.value); })
        .Method("LoginResultState", &A::LoginResultState)
        .Method("GetProfile",
                [](A& a, Text& name, Text& gender, Text& email) { a.GetProfile(name.value, gender.value, email.value); })
        .Property("TokenString", [](A& a) { return a.TokenString(); })
        .Property("UserID", &A::UserID)
        .Property("isInLogging", &A::isInLogging)
        .Property("isLoggin", &A::isLoggin)
        .Property("loginState", &A::loginState);
});

}  // namespace HostFramework
