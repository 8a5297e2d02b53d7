/*
 * Gives the message and event names shared constants, so that sender and receiver agree on the
 * text. Some texts are spelled out here, and the rest are taken from EventDef. Their spelling
 * follows no single pattern, so the text cannot be derived from the constant's name.
 */
#pragma once
// Facade message and event names.
#include "app/EventDef.h"

namespace HostFramework::NotiConst {
// The texts in this group are in mixed case, unlike their constants: UPDATE_COVERSCENE_STEP is
// "UpdateCoverSceneStep".
inline constexpr const char* START_UP = "StartUp";
inline constexpr const char* UPDATE_MESSAGE = "UpdateMessage";
inline constexpr const char* UPDATE_EXTRACT = "UpdateExtract";
inline constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
inline constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
inline constexpr const char* UPDATE_COVERSCENE_STEP = "UpdateCoverSceneStep";
inline constexpr const char* RESET_ASSETBUNDLE_DOWNLOAD = "ResetAssetBundleDownload";
// From here to UPDATE_LAUNCH_STEP the text equals the constant's own name.
inline constexpr const char* PURCHASE_NOT_INITIALIZED = "PURCHASE_NOT_INITIALIZED";
inline constexpr const char* PURCHASE_INIT_INPROGRESS = "PURCHASE_INIT_INPROGRESS";
inline constexpr const char* PURCHASE_INIT_FINISHED = "PURCHASE_INIT_FINISHED";
inline constexpr const char* UPDATE_LAUNCH_STEP = "UPDATE_LAUNCH_STEP";
// Lower-case texts start here. A comparison of names is case-sensitive, so a listener that spells
// the text itself must match it exactly.
inline constexpr const char* UI_ON_VERSIONUPDATE_MESSAGE = "ui_on_versionupdate_message";
inline constexpr const char* EVENT_START_PHP_REQ = "event_start_php_req";
inline constexpr const char* EVENT_END_PHP_REQ = "event_end_php_req";
inline constexpr const char* EVENT_TIMEOUT_PHP_REQ = "event_timeout_php_req";
inline constexpr const char* EVENT_BACKGROUND_REQUEST_TIMEOUT = "event_background_request_timeout";
inline constexpr const char* SYS_NETWORK_ERROR = "sys_network_error";
inline constexpr const char* BATTLE_EVENT = "battle_event";
// The constants from here on point at the EventDef texts, so both names stand for one event and a
// change of text belongs in EventDef.
inline constexpr const char* SYS_ANOTHER_DAY = EventDef::SYS_ANOTHER_DAY;
inline constexpr const char* SYS_TCP_CONNECT_FINISH = EventDef::SYS_TCP_CONNECT_FINISH;
inline constexpr const char* SYS_TCP_DISCONNECTED = EventDef::SYS_TCP_DISCONNECTED;
inline constexpr const char* SYS_TCP_RECONNECT_FAIL = EventDef::SYS_TCP_RECONNECT_FAIL;
inline constexpr const char* UNZIP_PROGRESS = EventDef::UNZIP_PROGRESS;
inline constexpr const char* CHECK_CONFIGMD5_PROGRESS = EventDef::CHECK_CONFIGMD5_PROGRESS;
inline constexpr const char* WRITE_FILE_ERROR = EventDef::WRITE_FILE_ERROR;
inline constexpr const char* DOWNLOAD_FILE_START = EventDef::DOWNLOAD_FILE_START;
inline constexpr const char* DOWNLOAD_FILE_UPDATE = EventDef::DOWNLOAD_FILE_UPDATE;
inline constexpr const char* DOWNLOAD_FILE_ERROR = EventDef::DOWNLOAD_FILE_ERROR;
inline constexpr const char* DOWNLOAD_FILE_PAUSE = EventDef::DOWNLOAD_FILE_PAUSE;
inline constexpr const char* DOWNLOAD_FILE_SUCCESS = EventDef::DOWNLOAD_FILE_SUCCESS;
}  // namespace HostFramework::NotiConst
