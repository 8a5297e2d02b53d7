/*
 * Keeps the texts of one analytics event in a single place, so that the code reporting a boot
 * stage and the reports reading it agree on the spelling. It has no logic: a reporter picks the
 * event name, a parameter key and one of the stage values. The constants are inline, so including
 * the header in many sources still gives one object for each.
 */
#pragma once
// The boot funnel's analytics event, its parameter keys and the stage names.
#include <string>

namespace HostFramework {

class TrackConst {
public:
    // The text is what gets compared outside the program; renaming a constant is harmless,
    // changing its text starts a new series.
    static inline const std::string CustomEventHotfix = "hotfix";
    static inline const std::string CustomEventHotfixParamKey = "name";
    static inline const std::string CustomEventParamTime = "time";

    // Begin in a constant's name is spelled "start" in its text, hence the doubled word here.
    static inline const std::string CustomValueHotfixMainStartBegin = "hotfix_main_start_start";
    static inline const std::string CustomValueHotfixMainStartEnd = "hotfix_main_start_end";
    static inline const std::string CustomValueHotfixAppFacadeStartupBegin = "hotfix_appfacade_startup_start";
    static inline const std::string CustomValueHotfixAppFacadeStartupEnd = "hotfix_appfacade_startup_end";
    static inline const std::string CustomValueHotfixResourceManagerInitStart = "hotfix_resourcemanager_init_start";
    static inline const std::string CustomValueHotfixResourceManagerInitEnd = "hotfix_resourcemanager_init_end";
    static inline const std::string CustomValueHotfixCoverInitEnd = "hotfix_cover_init_end";
    static inline const std::string CustomValueHotfixLocalVersionRetrieve = "hotfix_local_version_retrieve";
    static inline const std::string CustomValueHotfixFirebaseInitSuccess = "hotfix_firebase_sdk_init_success_callback";
    static inline const std::string CustomValueHotfixVersionRetrieve = "hotfix_version_retrieve";
    static inline const std::string CustomValueHotfixVersionRetrieveEnd = "hotfix_version_retrieve_end";
    // The two UpdateVersion constants carry "version_prepare" in their texts, so searching for the
    // constant's name will not find the reported value.
    static inline const std::string CustomValueHotfixUpdateVersionStart = "hotfix_version_prepare_start";
    static inline const std::string CustomValueHotfixUpdateVersionMid = "hotfix_version_prepare_mid";
    static inline const std::string CustomValueHotfixDownloadPrepareStart = "hotfix_download_prepare_start";
    static inline const std::string CustomValueHotfixDownloadStart = "hotfix_download_start";
    static inline const std::string CustomValueHotfixDownloadEnd = "hotfix_download_end";
    static inline const std::string CustomValueHotfixUnzipStart = "hotfix_unzip_start";
    static inline const std::string CustomValueHotfixUnzipEnd = "hotfix_unzip_end";
};

}  // namespace HostFramework
