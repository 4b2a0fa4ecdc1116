#pragma once

#include "qvdvrsdk.h" // WM_DVR_NOTIFY, the recorder library's own message (0x7E8)

#include <string_view>

// The client's numbered messages: the first user message number (0x400) plus 500 to 575, and
// 0x7E8 (WM_DVR_NOTIFY), which the recorder library defines and posts. One list, so the numbers,
// the names and the lookup by number cannot drift apart.
//
// Some numbers are reserved for features still to be built: their senders or receivers come with
// those features. WM_TIMEBAR_MINUTE (the time search bar) and WM_SWITCH_MODE (the local settings
// page) are handled by the main window but posted by nothing yet; WM_SEARCH_ENTERED is posted once
// the calendar exists to act on it. A message
// posted to a receiver without a handler is reported (MessageMap), so none of these can be sent before its
// receiver is ready.
#define UBO_MESSAGE_CATALOGUE(X)                                                                             \
    X(WM_SERVER_CONNECT, 0x5F4)                                                                              \
    X(WM_SETUP_REQUEST, 0x5F8)                                                                               \
    X(WM_FRAME_READY, 0x5F9)                                                                                 \
    X(WM_CONNECT_FAILED, 0x5FB)                                                                              \
    X(WM_SET_DIVISIONS, 0x5FC)                                                                               \
    X(WM_DIVISION_DBLCLICK, 0x5FE)                                                                           \
    X(WM_DISPLAY_REFRESH, 0x608)                                                                             \
    X(WM_CONNECTION_CHANGED, 0x60B)                                                                          \
    X(WM_DIVISION_CLICK, 0x60C)                                                                              \
    X(WM_DIVISION_CONTEXT_MENU, 0x60D)                                                                       \
    X(WM_DIVISION_CLEAR, 0x60E)                                                                              \
    X(WM_LIVE_BACKUP_STOP, 0x611)                                                                            \
    X(WM_BACKUP_TEXT, 0x616)                                                                                 \
    X(WM_SEARCH_BACKUP_START, 0x617)                                                                         \
    X(WM_SEARCH_BACKUP_STOP, 0x618)                                                                          \
    X(WM_SEARCH_BACKUP_ENDED, 0x61A)                                                                         \
    X(WM_SEARCH_BACKUP_STARTED, 0x61B)                                                                       \
    X(WM_SWITCH_MODE, 0x61E)                                                                                 \
    X(WM_SEARCH_BACKUP_CHANNEL_DONE, 0x61F)                                                                  \
    X(WM_DAY_MAP_READY, 0x620)                                                                               \
    X(WM_TIMEBAR_MINUTE, 0x621)                                                                              \
    X(WM_PLAYBACK_FRAME_TIME, 0x622)                                                                         \
    X(WM_CHILD_ESCAPE, 0x623)                                                                                \
    X(WM_LOG_DATA, 0x625)                                                                                    \
    X(WM_LOG_GOTO, 0x626)                                                                                    \
    X(WM_SNAPSHOT_TAKEN, 0x628)                                                                              \
    X(WM_DISPLAY_REDRAW, 0x629)                                                                              \
    X(WM_DISPLAY_INIT_FAILED, 0x62A)                                                                         \
    X(WM_LOG_VIEWER_CLOSE, 0x62B)                                                                            \
    X(WM_DISPLAY_REDRAW_PAUSED, 0x62C)                                                                       \
    X(WM_SPLASH_PROGRESS, 0x62F)                                                                             \
    X(WM_LIVE_PLAY, 0x630)                                                                                   \
    X(WM_SEARCH_PLAY, 0x631)                                                                                 \
    X(WM_STREAM_STOP, 0x632)                                                                                 \
    X(WM_LOAD_DAY_MAP, 0x633)                                                                                \
    X(WM_CHECK_RECORDED_DAY, 0x634)                                                                          \
    X(WM_LOGIN_PROGRESS_OPEN, 0x636)                                                                         \
    X(WM_LOGIN_PROGRESS_CLOSE, 0x637)                                                                        \
    X(WM_LOGIN_PROGRESS_STEP, 0x638)                                                                         \
    X(WM_SEARCH_PLAY_STARTED, 0x63A)                                                                         \
    X(WM_SEARCH_ENTERED, 0x63B)                                                                              \
    X(WM_MONTH_CHECK_DONE, 0x63D)                                                                            \
    X(WM_AUDIO_PLAYOUT, 0x63E)                                                                               \
    X(WM_FRAME_FETCHED, 0x63F)

enum AppMessageId : unsigned {
#define UBO_MESSAGE_ENUM(name, value) name = value,
    UBO_MESSAGE_CATALOGUE(UBO_MESSAGE_ENUM)
#undef UBO_MESSAGE_ENUM
};

// First user message number; the catalogue's own messages lie at 500 to 575 above it.
constexpr unsigned WM_USER_BASE = 0x400;

// The name of a catalogue message, or an empty view for a number outside the catalogue.
std::string_view MessageName(unsigned id);
