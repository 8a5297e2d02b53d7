/*
 * Text ids for the event bus, held as inline constexpr pointers so that the source files including
 * them share one definition. The bus looks listeners up by the characters of the id, not by the
 * pointer.
 */
#pragma once
// Event names of the event bus.
namespace HostFramework::EventDef {
inline constexpr const char* UI_ON_VERSIONUPDATE_MESSAGE = "ui_on_versionupdate_message";
inline constexpr const char* SYS_ANOTHER_DAY = "sys_another_day";
// The constant's name ends in FINISH but its text ends in success; code or scripts that spell the
// id out must use the text.
inline constexpr const char* SYS_TCP_CONNECT_FINISH = "sys_tcp_connect_success";
inline constexpr const char* SYS_TCP_DISCONNECTED = "sys_tcp_disconnected";
inline constexpr const char* SYS_TCP_RECONNECT_FAIL = "sys_tcp_reconnect_fail";
inline constexpr const char* UNZIP_PROGRESS = "UNZIP_PROGRESS";
inline constexpr const char* CHECK_CONFIGMD5_PROGRESS = "CHECK_CONFIGMD5_PROGRESS";
inline constexpr const char* WRITE_FILE_ERROR = "WRITE_FILE_ERROR";
inline constexpr const char* DOWNLOAD_FILE_START = "DOWNLOAD_FILE_START";
inline constexpr const char* DOWNLOAD_FILE_UPDATE = "DOWNLOAD_FILE_UPDATE";
inline constexpr const char* DOWNLOAD_FILE_ERROR = "DOWNLOAD_FILE_ERROR";
inline constexpr const char* DOWNLOAD_FILE_PAUSE = "DOWNLOAD_FILE_PAUSE";
inline constexpr const char* DOWNLOAD_FILE_SUCCESS = "DOWNLOAD_FILE_SUCCESS";
}  // namespace HostFramework::EventDef
