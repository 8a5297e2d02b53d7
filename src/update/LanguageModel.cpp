#include "update/LanguageModel.h"

#include "app/AppFacade.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "resources/ResourceManager.h"

namespace HostFramework {

namespace {

// The pointer leads into the JSON entry itself, so it is valid only while the table is unchanged.
// A value that is not a string counts as missing.
const std::string* TextIn(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

LanguageModel::LanguageModel() {
    const int lan = Engine::GetPrefs().GetInt(kLanguageKey, 0);
    // A stored 0, or no stored choice, means English; 3 gives DE. A number outside the enum is
    // kept, and GetLanShortName answers "En" for it.
    curLan = lan == 0 ? Language::EN : static_cast<Language>(lan);

    auto* rm = AppFacade::resourceManager();
    if (!rm) {
        Engine::Log::Error(std::string("LanguageModel: no resource manager to read ") + kTablePath);
        return;
    }
    const std::string text = rm->LoadText(kTablePath, LoadSource::Auto);
    // The table comes with the package or a patch; a broken one leaves the boot screen without
    // words rather than stopping the update that could replace it.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Engine::Log::Error(std::string("LanguageModel: ") + kTablePath + " is missing or not a JSON object");
        return;
    }
    languageJson = std::move(parsed);
}

std::unique_ptr<LanguageModel>& LanguageModel::Slot() {
    static std::unique_ptr<LanguageModel> instance;
    return instance;
}

LanguageModel& LanguageModel::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<LanguageModel>();
    return *slot;
}

// References obtained from Instance are dead after this; the next Instance call reads the choice
// and the table again.
void LanguageModel::ResetInstance() { Slot().reset(); }

std::string LanguageModel::GetTextByID(const std::string& id) const {
    auto it = languageJson.find(id);
    if (it == languageJson.end() || !it->is_object()) return {};
    // With German chosen and an entry holding only "En", the first lookup fails and the second
    // supplies the text. An empty "De" string counts as found and is returned.
    if (const std::string* t = TextIn(*it, GetLanShortName(curLan))) return *t;
    if (const std::string* t = TextIn(*it, "En")) return *t;
    return {};
}

// These strings are the table's keys and must match its spelling, capitals included.
const char* LanguageModel::GetLanShortName(Language lan) {
    switch (lan) {
        case Language::ZHTW: return "Zhtw";
        case Language::DE: return "De";
        case Language::Fr: return "Fr";
        case Language::ZH: return "Zh";
        case Language::Ko: return "Ko";
        case Language::Ru: return "Ru";
        case Language::Es: return "Es";
        case Language::Vi: return "Vi";
        case Language::JPN: return "Jpn";
        default: return "En";
    }
}

}  // namespace HostFramework
