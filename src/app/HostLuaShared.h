#pragma once
// Values the scripts set at run time and the host reads back, values kept only for the scripts,
// and read-only queries that report the host's own modes (the scripts' AppConst modes differ).
#include <cstdint>
#include <memory>
#include <string>

#include "app/AppConst.h"
#include "app/Wired.h"
#include "lua/HostClass.h"

namespace HostFramework {

class CommandUrl;

class HostLuaShared {
public:
    static inline int32_t UserId = -1;
    static inline int32_t ServerId = -1;
    static inline int32_t ReportGap = 60;  // seconds between two error reports
    static inline float MoveMagnitude = 10.0f;
    static inline double TimeGap = 3000.0;

    // The installed patch number while the version manager exists, else 1.
    static int32_t GetAppVersion() { return appVersion(); }
    static int32_t GetShowNoticeTime() { return showNoticeTime_; }
    static void SetShowNoticeTime(int32_t showTime) { showNoticeTime_ = showTime; }

    static const std::string& PackageName() { return AppConst::PackageName; }
    static constexpr bool UpdateMode() { return AppConst::UpdateMode; }
    static constexpr bool TestServerMode() { return AppConst::TestServerMode; }
    static constexpr bool DebugUpdateServerMode() { return AppConst::DebugUpdateServerMode; }
    static constexpr bool MergeServerMode() { return AppConst::MergeMode; }
    static bool LuaCheckInReview() { return AppConst::isInReview; }
    static bool ConfirmDownloadMode() { return AppConst::ConfirmDownload; }
    static constexpr bool DownloadInAppMode() { return AppConst::DownloadInApp; }
    static constexpr bool IsArabicNoticeEnable() { return true; }
    static constexpr bool IsCsReportError() { return true; }

    // Device facts of the platform bridge.
    static bool IsLiuHai() { return liuHai(); }
    static std::string GetVersionName() { return versionName(); }
    static std::string GetVersionCode() { return versionCode(); }
    static std::string GetAdid() { return adid(); }
    static bool IsAppleSigninAvalible() { return appleSigninAvailable(); }

    // The version manager and the platform bridge live above this folder.
    static inline Wired<int32_t()> appVersion{"HostLuaShared.GetAppVersion"};
    static inline Wired<bool()> liuHai{"HostLuaShared.IsLiuHai"};
    static inline Wired<std::string()> versionName{"HostLuaShared.GetVersionName"};
    static inline Wired<std::string()> versionCode{"HostLuaShared.GetVersionCode"};
    static inline Wired<std::string()> adid{"HostLuaShared.GetAdid"};
    static inline Wired<bool()> appleSigninAvailable{"HostLuaShared.IsAppleSigninAvalible"};

    static inline std::shared_ptr<CommandUrl> SecondCheckVersionUrl;
    static std::shared_ptr<CommandUrl> GetSecondCheckVersionUrl() { return SecondCheckVersionUrl; }

private:
    static inline int32_t showNoticeTime_ = -1;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::HostLuaShared);
