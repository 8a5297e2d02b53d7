#pragma once
// The host's own texts in the player's language. At creation it picks the language (the saved
// "localLanguage", else the device language, else English) and reads that language's text table and
// the English one, each from the built-in resource overlaid entry by entry by the hot-update copy.
// The tables are read once per process: a table that a patch brings counts from the next start.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Text;
}

namespace HostFramework {

class LocalizationManager : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.LocalizationManager")
public:
    using Table = std::map<std::string, std::string>;

    static constexpr const char* KEY_LANGUAGE = "localLanguage";
    static constexpr const char* _languagePath = "LangConfig/";
    static constexpr const char* _languageName = "TextLocalizationConfig.json";

    // Adds the one manager to `go`, unless one was added and not destroyed since.
    static void Initialize(Engine::SceneObject* go);
    // The manager, or nothing before Initialize and once it was destroyed.
    static LocalizationManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    std::string getString(const std::string& key) const;
    std::string getLocalizedString(const std::string& key) const;
    // The same; a right-to-left text is also set on `textComp` and cut into the lines it wraps to.
    std::string getLocalizedString(const std::string& key, Engine::UI::Text* textComp) const;
    bool isArabic() const { return Awoken()._languageCode == "ar"; }
    bool isVietnamese() const { return Awoken()._languageCode == "vi"; }
    bool isIndonesian() const { return Awoken()._languageCode == "ind"; }
    const std::string& getLanguageCode() const { return Awoken()._languageCode; }
    const std::string& languageType() const { return Awoken()._languageType; }
    // Whether the English table is the current one (one table read).
    bool SharesDefaultTable() const { return Awoken()._curLanguage == _defaultLanguage; }

    static std::string getDefaultFilePath(const std::string& languageCode);
    static std::string getUpdateFilePath(const std::string& languageCode);

private:
    // This manager once Awake has read the language and the tables; a null reference before (on an
    // object that was never active).
    const LocalizationManager& Awoken() const;
    void initType();
    void readLanguage();
    void readFileToLanguage(const std::string& languageCode, std::shared_ptr<Table>& table) const;

    Table _languageConfig;
    std::string _languageType;
    std::shared_ptr<Table> _curLanguage;
    std::shared_ptr<Table> _defaultLanguage;
    std::string _languageCode;
    std::string _defaultCode;

    static inline Engine::Ref<LocalizationManager> _instance;
    static inline bool _init = false;
};

}  // namespace HostFramework
