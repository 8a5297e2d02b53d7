#pragma once
// The boot screen's own text table: one JSON object from text id to {language key: text}, read once
// per process from "data/res/internal/language/language.txt", in the language chosen under the
// store key "select_lan". Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace HostFramework {

class LanguageModel {
public:
    enum class Language : int32_t { None = 0, EN = 1, ZHTW = 2, DE = 3, Fr = 4, ZH = 5, Ko = 6, Ru = 7, Es = 8, Vi = 9, JPN = 10 };

    static constexpr const char* kTablePath = "data/res/internal/language/language.txt";
    static constexpr const char* kLanguageKey = "select_lan";

    // Reads the language choice and the text table through the resource facade.
    LanguageModel();

    // The single instance, made at first use and kept for the life of the process.
    static LanguageModel& Instance();
    // Forgets the instance, as a new process would (tests).
    static void ResetInstance();

    // The text of an id in the current language, else in "En"; the empty text when there is none.
    std::string GetTextByID(const std::string& id) const;

    static const char* GetLanShortName(Language lan);
    static Language GetLocalDefaultLan() { return Language::EN; }

    Language curLan = Language::EN;
    nlohmann::json languageJson = nlohmann::json::object();

private:
    static std::unique_ptr<LanguageModel>& Slot();
};

}  // namespace HostFramework
