#include "ui/text/LocalizationManager.h"

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/Util.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/RightToLeft.h"
#include "engine/ui/Text.h"
#include "engine/util/WholeFile.h"
#include "resources/ResourceUtils.h"

namespace HostFramework {

using Engine::UI::RightToLeft;

namespace {

constexpr std::pair<const char*, const char*> kLanguages[] = {
    {"Arabic", "ar"},     {"Chinese", "zh"},    {"English", "en"},           {"French", "fr"},
    {"German", "ge"},     {"Indonesian", "ind"}, {"Italian", "it"},          {"Japanese", "ja"},
    {"Korean", "ko"},     {"Portuguese", "pt"}, {"Russian", "ru"},           {"Spanish", "es"},
    {"Thai", "th"},       {"Turkish", "tr"},    {"Vietnamese", "vi"},        {"ChineseSimplified", "zh"},
    {"ChineseTraditional", "tc"},
};

// A member in its text form: a string as it is, a number by its digits, null as the empty text.
std::string TextForm(const nlohmann::json& element, const char* member) {
    auto it = element.find(member);
    if (it == element.end()) throw std::invalid_argument(std::string("a text table element has no \"") + member + "\"");
    if (it->is_string()) return it->get<std::string>();
    if (it->is_null()) return {};
    return it->dump();
}

// Entries merged before a failure stay.
void Merge(const std::string& text, LocalizationManager::Table& table) {
    const auto array = nlohmann::json::parse(text);
    if (!array.is_array()) throw std::invalid_argument("a text table is not a JSON array");
    for (auto& element : array) {
        if (!element.is_object()) throw std::invalid_argument("a text table element is not an object");
        std::string id = TextForm(element, "id");
        table[std::move(id)] = TextForm(element, "content");
    }
}

}  // namespace

void LocalizationManager::Initialize(Engine::SceneObject* go) {
    // One that never woke is destroyed without its OnDestroy, so the instance is asked as well.
    if ((_init && _instance) || !go) return;
    _init = true;
    _instance = go->AddComponent<LocalizationManager>();
}

LocalizationManager* LocalizationManager::Instance() { return _instance.get(); }

void LocalizationManager::Awake() {
    for (auto& [name, code] : kLanguages) _languageConfig.emplace(name, code);
    initType();
    readLanguage();
}

void LocalizationManager::OnDestroy() { _init = false; }

const LocalizationManager& LocalizationManager::Awoken() const {
    if (!_curLanguage) throw Engine::NullReference("Object reference not set to an instance of an object");
    return *this;
}

void LocalizationManager::initType() {
    _languageType = Engine::GetPrefs().GetString(KEY_LANGUAGE, "");
    if (_languageType.empty()) _languageType = Engine::GetApp().systemLanguage;
    if (!_languageConfig.count(_languageType)) _languageType = "English";
    _languageCode = _languageConfig[_languageType];
    _defaultCode = _languageConfig["English"];
}

void LocalizationManager::readLanguage() {
    readFileToLanguage(_languageCode, _curLanguage);
    if (_languageCode != _defaultCode)
        readFileToLanguage(_defaultCode, _defaultLanguage);
    else
        _defaultLanguage = _curLanguage;
}

void LocalizationManager::readFileToLanguage(const std::string& languageCode, std::shared_ptr<Table>& table) const {
    table = std::make_shared<Table>();
    const std::string resource = ResourceUtils::GetResourcePath(getDefaultFilePath(languageCode));
    try {
        const auto text = Engine::BuiltinResources::LoadText(resource);
        if (!text) throw std::runtime_error("no built-in text resource " + resource);
        Merge(*text, *table);
    } catch (const std::exception& e) {
        Engine::Log::Warning(e.what());
    }
    const std::string update = getUpdateFilePath(languageCode);
    std::error_code ec;
    if (!std::filesystem::exists(update, ec)) return;
    try {
        // Something there that is no regular file (a folder, say) leaves the built-in table alone.
        const auto text = Engine::ReadWholeFile<std::string>(update);
        if (!text) throw std::runtime_error("cannot read " + update);
        if (!text->empty()) Merge(*text, *table);
    } catch (const std::exception& e) {
        Engine::Log::Warning(e.what());
    }
}

std::string LocalizationManager::getDefaultFilePath(const std::string& languageCode) {
    return std::string(_languagePath) + languageCode + "/" + _languageName;
}

std::string LocalizationManager::getUpdateFilePath(const std::string& languageCode) {
    return Util::LUA_HOTFIX_PATH() + getDefaultFilePath(languageCode);
}

std::string LocalizationManager::getString(const std::string& key) const {
    Awoken();
    if (auto it = _curLanguage->find(key); it != _curLanguage->end() && !it->second.empty()) return it->second;
    if (auto it = _defaultLanguage->find(key); it != _defaultLanguage->end()) return it->second;
    return {};
}

std::string LocalizationManager::getLocalizedString(const std::string& key) const {
    std::string txt = getString(key);
    if (isArabic() && RightToLeft::IsRightToLeft(txt)) return RightToLeft::Fix(txt, RightToLeft::Digits::Latin);
    return txt;
}

std::string LocalizationManager::getLocalizedString(const std::string& key, Engine::UI::Text* textComp) const {
    std::string txt = getString(key);
    if (!textComp || !isArabic() || !RightToLeft::IsRightToLeft(txt)) return txt;
    textComp->text = txt;
    return RightToLeft::Fix(*textComp, RightToLeft::Digits::ArabicIndic);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<LocalizationManager>("HostFramework.LocalizationManager");
    return true;
}();
}  // namespace

}  // namespace HostFramework
