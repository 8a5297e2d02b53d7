#include "app/HostLuaShared.h"

#include "app/CommandUrl.h"
#include "lua/Lua.h"

namespace HostFramework {

static Lua::Registration reg([] {
    using H = HostLuaShared;
    Lua::Class<HostLuaShared>("HostFramework.HostLuaShared")
        .Constructor<>()
        .StaticProperty("UserId", [] { return H::UserId; }, [](int32_t v) { H::UserId = v; })
        .StaticProperty("ServerId", [] { return H::ServerId; }, [](int32_t v) { H::ServerId = v; })
        .StaticProperty("ReportGap", [] { return H::ReportGap; }, [](int32_t v) { H::ReportGap = v; })
        .StaticProperty("MoveMagnitude", [] { return H::MoveMagnitude; }, [](float v) { H::MoveMagnitude = v; })
        .StaticProperty("TimeGap", [] { return H::TimeGap; }, [](double v) { H::TimeGap = v; })
        .StaticProperty("SecondCheckVersionUrl", [] { return H::SecondCheckVersionUrl; },
                        [](std::shared_ptr<CommandUrl> v) { H::SecondCheckVersionUrl = std::move(v); })
        .Static("GetSecondCheckVersionUrl", &H::GetSecondCheckVersionUrl)
        .Static("GetAppVersion", &H::GetAppVersion)
        .Static("GetShowNoticeTime", &H::GetShowNoticeTime)
        .Static("SetShowNoticeTime", &H::SetShowNoticeTime)
        .StaticProperty("PackageName", [] { return H::PackageName(); })
        .StaticProperty("UpdateMode", [] { return H::UpdateMode(); })
        .StaticProperty("TestServerMode", [] { return H::TestServerMode(); })
        .StaticProperty("DebugUpdateServerMode", [] { return H::DebugUpdateServerMode(); })
        .StaticProperty("MergeServerMode", [] { return H::MergeServerMode(); })
        .StaticProperty("LuaCheckInReview", [] { return H::LuaCheckInReview(); })
        .Static("ConfirmDownloadMode", &H::ConfirmDownloadMode)
        .Static("DownloadInAppMode", [] { return H::DownloadInAppMode(); })
        .Static("IsArabicNoticeEnable", [] { return H::IsArabicNoticeEnable(); })
        .Static("IsCsReportError", [] { return H::IsCsReportError(); })
        .StaticProperty("IsLiuHai", &H::IsLiuHai)
        .StaticProperty("GetVersionName", &H::GetVersionName)
        .StaticProperty("GetVersionCode", &H::GetVersionCode)
        .StaticProperty("GetAdid", &H::GetAdid)
        .Static("IsAppleSigninAvalible", &H::IsAppleSigninAvalible);
});

}  // namespace HostFramework
