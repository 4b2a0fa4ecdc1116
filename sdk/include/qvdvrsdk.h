#ifndef QVDVRSDK_H
#define QVDVRSDK_H
/*
 * qvdvrsdk: the recorder client library.
 *
 * Handles and results are ints: handle -1 means none, result 0 (DVR_OK) means success, other results
 * are the DVR_ERR_ codes, whose numbers the library shares with the recorders and so takes from
 * ubo/protocol/ResultCodes.h. Every function may be called from any thread. While one thread waits
 * in dvrPeekFrame or dvrGetFrame, another may call dvrStopStream or dvrClose on the same handle:
 * both return promptly and the waiting call returns an error code.
 *
 * Notifications: dvrOpen takes a notification target. The library calls
 * post(context, WM_DVR_NOTIFY, kind, handle) from a thread of its own; kinds are DVR_NOTIFY_*. For
 * kind DVR_NOTIFY_EVENT, dvrGetNotify gives the event's code and detail. For the backup kinds 2 and 5
 * the camera number is in the high 16 bits of the last argument. After dvrClose returns, no further
 * notification is posted for that handle.
 */

#include "ubo/protocol/ResultCodes.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WM_DVR_NOTIFY 0x7E8

/* Notification kinds (wParam of WM_DVR_NOTIFY). */
#define DVR_NOTIFY_EVENT 0 /* read dvrGetNotify */
#define DVR_NOTIFY_INFO 1  /* informational, nothing to read */
#define DVR_NOTIFY_BACKUP_CHANNEL_DONE 2
#define DVR_NOTIFY_BACKUP_NETWORK_ERROR 3
#define DVR_NOTIFY_BACKUP_FAILED 4
#define DVR_NOTIFY_BACKUP_NO_DATA 5
#define DVR_NOTIFY_STREAM_ERROR                                                                              \
    6 /* a stream or a search backup stalled: nothing came, or nothing that decodes */

/* Event codes of dvrGetNotify. */
#define DVR_EVENT_CLOSED 101      /* the recorder closed the connection; detail says why */
#define DVR_EVENT_SETUP_TAKEN 104 /* the recorder's administrator took over setup */
#define DVR_EVENT_TITLES_CHANGED 106
#define DVR_EVENT_CAMERAS_CHANGED 107
#define DVR_EVENT_ZONE_CHANGED 110

/* Detail of a DVR_EVENT_CLOSED that the library itself reports: the connection broke without a
 * word from the recorder (it died, restarted or the network failed). Recorders' own details have
 * kinds 1 and 2. */
#define DVR_CLOSE_LOST 0x00030000

/* Frame kinds. */
#define DVR_FRAME_VIDEO 1
#define DVR_FRAME_AUDIO 10
#define DVR_AUDIO_FRAME_BYTES 8160
#define DVR_MAX_VIDEO_BYTES (704 * 576 * 3 / 2)
#define DVR_FORMAT_YUV420 4

#define DVR_MAX_CAMERAS 16
#define DVR_MAX_LOG_ENTRIES 100

typedef struct DvrNotifyTarget {
    void (*post)(void* context, unsigned message, unsigned wParam, long lParam);
    void* context;
} DvrNotifyTarget;

/* A recorder's date-time: wall-clock fields under its zone pair (zone A: minutes east of UTC,
 * zone B: daylight-saving minutes). Unset fields are 0xFFFF / 0xFF. */
typedef struct _sDVR_DTIME {
    uint16_t year;
    uint16_t reserved0;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    int32_t zoneA;
    int32_t zoneB;
    uint8_t second;
    uint8_t reserved1[3];
} _sDVR_DTIME;

typedef struct _sDVR_FRAME_HEADER {
    uint8_t camera;
    uint8_t kind; /* DVR_FRAME_VIDEO or DVR_FRAME_AUDIO */
    uint8_t reserved0[2];
    uint16_t width;
    uint16_t height;
    uint32_t length; /* bytes dvrGetFrame writes */
    _sDVR_DTIME time;
    uint32_t sequence; /* per camera and stream */
    uint32_t stream;
    uint8_t flags; /* bit 0: key frame */
    uint8_t reserved1[3];
} _sDVR_FRAME_HEADER;

typedef struct _sDVR_NOTIFY {
    int32_t code;
    int32_t detail; /* high 16 bits kind, low 16 bits reason */
} _sDVR_NOTIFY;

typedef struct _sDVR_LOG_ENTRY {
    _sDVR_DTIME time;
    int32_t camera; /* low 4 bits */
    uint16_t kind;
    uint16_t code;
    uint16_t subCode;
    uint8_t extra;
    uint8_t reserved[73];
} _sDVR_LOG_ENTRY;

typedef struct _sDVR_LOG_BUFFER {
    uint32_t magic;
    uint32_t capacity;
    int32_t count;
    _sDVR_LOG_ENTRY entries[DVR_MAX_LOG_ENTRIES];
} _sDVR_LOG_BUFFER;

typedef struct _sDVR_CAMERA_ENTRY {
    char title[13]; /* NUL-terminated */
    uint8_t covert;
} _sDVR_CAMERA_ENTRY;

typedef struct _sDVR_CAMERA_INFO {
    uint32_t cameraCount;
    uint32_t standard; /* 0 NTSC, 1 PAL */
    uint32_t reserved;
    _sDVR_CAMERA_ENTRY cameras[DVR_MAX_CAMERAS];
} _sDVR_CAMERA_INFO;

int dvrSocketStartUp(void);
int dvrSocketCleanUp(void);

/* Logs in; returns a handle, or -1 with the reason in dvrGetLastError(-1) (per calling thread).
 * target may be null (no notifications); its content is copied. */
int dvrOpen(const char* address, int port, const char* user, const char* password,
            const DvrNotifyTarget* target, int timeoutMs);
/* Abandoning a login (not part of the Windows library). dvrOpenCancellable logs in as dvrOpen does
 * and gives up as soon as its token is cancelled, while it connects or waits for the recorder's
 * answers: it returns -1, and dvrGetLastError(-1) gives DVR_ERR_CLOSED. A token cancelled before
 * the login begins ends it at once, and stays cancelled. dvrCancelOpen returns at once, talks to
 * no recorder and may be called from any thread. A null token is never cancelled. Free a token
 * once no login uses it. Name lookup is not interrupted: give numeric addresses where that
 * matters. */
typedef struct DvrOpenCancel DvrOpenCancel;
DvrOpenCancel* dvrNewOpenCancel(void); /* null when the system has no room for one */
void dvrCancelOpen(DvrOpenCancel* token);
void dvrFreeOpenCancel(DvrOpenCancel* token);
int dvrOpenCancellable(const char* address, int port, const char* user, const char* password,
                       const DvrNotifyTarget* target, int timeoutMs, DvrOpenCancel* token);
int dvrGetLastError(int handle);
int dvrClose(int handle);

int dvrGetDvrVersion(int handle, int* modelCode, int reserved);
/* Cameras of a recorder by the model code dvrGetDvrVersion gives: 4, 8 or 16 (not part of the Windows
 * library; the recorders count their cameras by the same table). */
int dvrCameraCountForModel(int modelCode);
int dvrGetAccountGroup(int handle, int* group);
/* The block stays owned by the library and valid until dvrClose; each call refreshes it, so a
 * caller that reads it while another thread calls again may see it change: prefer dvrCopyCameraInfo. */
int dvrGetCameraInfo(int handle, _sDVR_CAMERA_INFO** info);
/* Reads the camera info into the caller's block (not part of the Windows library). */
int dvrCopyCameraInfo(int handle, _sDVR_CAMERA_INFO* info);
int dvrGetTimezone(int handle, int32_t zone[2]);
int dvrGetCurrentTime(int handle, int64_t* utcSeconds);
int dvrGetCurrentDTime(int handle, _sDVR_DTIME* now);

int dvrPlayLiveStream(int handle, unsigned cameraMask, uint16_t audioCamera, int reserved);
/* direction 1 forward, 0 backward; speed 1, 2, 4 ... 64. */
int dvrPlaySearchStream(int handle, const _sDVR_DTIME* from, const _sDVR_DTIME* to, unsigned cameraMask,
                        int direction, int speed, int reserved);
int dvrStopStream(int handle);

/* Waits up to timeoutMs for a frame and describes the oldest one without taking it. */
int dvrPeekFrame(int handle, _sDVR_FRAME_HEADER* header, int timeoutMs);
/* Calls signal(context) on the library's receiving thread each time a frame of the handle is queued
 * (not part of the Windows library), so a caller can take frames as they come instead of polling
 * for them. signal must be quick and must not call the library. A null signal ends the calls; once
 * this returns, no call of the earlier signal is running or will come. */
int dvrSetFrameSignal(int handle, void (*signal)(void* context), void* context);
/* Takes the frame the last dvrPeekFrame described (or the oldest one) into buffer: video as planar
 * 4:2:0, 480- and 576-line pictures with their two fields stacked; audio as 8160 bytes of mu-law.
 * buffer must hold header->length bytes of the peeked frame: at most DVR_MAX_VIDEO_BYTES for video,
 * DVR_AUDIO_FRAME_BYTES for audio. format must be DVR_FORMAT_YUV420; wait is ignored. */
int dvrGetFrame(int handle, void* buffer, _sDVR_FRAME_HEADER* header, int format, int wait, int timeoutMs);

/* A decoded picture lent without a copy (not part of the Windows library): the three planes of the
 * 4:2:0 picture as decoded, rows in picture order (a 480- or 576-line picture's first field is every
 * other row). It stays valid until the same structure is taken into again or released, on any
 * thread, also after dvrClose. Zero it before its first use. */
typedef struct _sDVR_PICTURE {
    const uint8_t* plane[3];
    int32_t stride[3];
    int32_t width;
    int32_t height;
    void* owner; /* the library's */
} _sDVR_PICTURE;
/* Takes the frame dvrGetFrame would take, lending its picture instead of copying it; the picture
 * the structure lent before is given back first. A frame without a decoded picture (audio) stays
 * queued: DVR_ERR_NOT_SUPPORTED. */
int dvrTakePicture(int handle, _sDVR_PICTURE* picture, _sDVR_FRAME_HEADER* header, int timeoutMs);
/* Lays a lent picture out into buffer as dvrGetFrame would have (capacity bytes). */
int dvrCopyPicture(const _sDVR_PICTURE* picture, void* buffer, uint32_t capacity);
/* Gives a lent picture back; the structure is zeroed. */
void dvrReleasePicture(_sDVR_PICTURE* picture);

int dvrGetNotify(int handle, _sDVR_NOTIFY* notify);

/* Log entries with from <= time <= to whose kind is in kindMask, in time order, at most
 * maxEntries (1 to 100). The buffer is the library's: free it once with dvrFreeMemory. */
int dvrGetLog(int handle, const _sDVR_DTIME* from, const _sDVR_DTIME* to, unsigned kindMask, int reserved,
              _sDVR_LOG_BUFFER** buffer, int maxEntries);
int dvrFreeMemory(void* buffer);

/* Backups. Each included camera goes to one AVI file: the recorder's compressed video as it came
 * (never re-encoded) and, when asked, the camera's mu-law sound as an 8 kHz mono track. Beside each
 * finished file the library writes NAME.sha256 in the sha256sum format. Folders are native paths;
 * a missing separator at their end is supplied. */
#define DVR_BACKUP_FOLDER_BYTES 260
#define DVR_BACKUP_NAME_BYTES 256
#define DVR_BACKUP_MARK 2000

/* One camera of a live backup: recorded from the running live stream until dvrStopLiveBackup. The
 * name has no extension; the file is NAME.avi. */
typedef struct _sDVR_LIVE_BACKUP_ENTRY {
    uint8_t included;
    uint8_t includeAudio;
    char folder[DVR_BACKUP_FOLDER_BYTES]; /* NUL-terminated */
    char name[DVR_BACKUP_NAME_BYTES];     /* NUL-terminated, without ".avi" */
    uint16_t mark;                        /* DVR_BACKUP_MARK */
} _sDVR_LIVE_BACKUP_ENTRY;

/* One camera of a search backup: its recordings from start to end (both inclusive), read by the
 * recorder as fast as it can. The name is used as given (it carries its ".avi"). option bit 0:
 * include audio. */
typedef struct _sDVR_SEARCH_BACKUP_ENTRY {
    _sDVR_DTIME start;
    _sDVR_DTIME end;
    uint8_t included;
    uint8_t option;
    char folder[DVR_BACKUP_FOLDER_BYTES];
    char name[DVR_BACKUP_NAME_BYTES];
    uint16_t mark;
} _sDVR_SEARCH_BACKUP_ENTRY;

/* entries: DVR_MAX_CAMERAS of them, by camera index. DVR_ERR_NO_DATA (1000) when a file cannot be
 * created; DVR_ERR_INVALID_ARG when no camera is included or a range is not a valid time. */
int dvrStartLiveBackup(int handle, const _sDVR_LIVE_BACKUP_ENTRY* entries);
/* Closes the files (index written) and their .sha256 companions. While the backup runs,
 * DVR_NOTIFY_BACKUP_FAILED (once a run) says a file could not be written: the disk is full, or its
 * folder was removed or renamed. Nothing more goes into that file; its frames written so far stay
 * playable, and only whole files get a .sha256. */
int dvrStopLiveBackup(int handle);
/* Notifications while it runs: DVR_NOTIFY_BACKUP_CHANNEL_DONE or DVR_NOTIFY_BACKUP_NO_DATA per
 * camera (camera index in the high 16 bits of lParam, the handle in the low ones),
 * DVR_NOTIFY_BACKUP_FAILED when the recorder gives up or (once a run) a file cannot be written, as
 * for a live backup; DVR_NOTIFY_BACKUP_NETWORK_ERROR when the connection breaks. The files written
 * so far stay playable up to their last whole frame. */
int dvrStartSearchBackup(int handle, const _sDVR_SEARCH_BACKUP_ENTRY* entries);
int dvrStopSearchBackup(int handle);

/* Why the handle's last failed backup failed (not part of the Windows library): read after a
 * DVR_NOTIFY_BACKUP_FAILED, whose lParam stays the handle alone. DVR_BACKUP_ERR_NONE while no
 * backup of the handle has failed. */
#define DVR_BACKUP_ERR_NONE 0
#define DVR_BACKUP_ERR_DISK_FULL 1   /* no room left for a file (or the files' size limit reached) */
#define DVR_BACKUP_ERR_FOLDER_GONE 2 /* a file's folder was removed or renamed */
#define DVR_BACKUP_ERR_WRITE 3       /* a file could not be written for another reason */
#define DVR_BACKUP_ERR_RECORDER 4    /* the recorder ended the backup before its range was sent */
#define DVR_BACKUP_ERR_CONNECTION 5  /* the connection to the recorder broke while a backup ran */
int dvrGetBackupError(int handle, int* error);

/* Pan/tilt/zoom. command is one of DVR_PTZ_*; value is the speed (0 to 9) of the moves, the preset
 * (0 to 255) of store and recall and the first preset of a swing; value2 is the second preset of a
 * swing and 0 otherwise. The recorder answers at once; a move goes on until the next command. A camera
 * without a PTZ line takes the command and ignores it. DVR_ERR_INVALID_ARG for a command, speed or
 * camera out of range. */
#define DVR_PTZ_STOP 0
#define DVR_PTZ_PAN_LEFT 1
#define DVR_PTZ_PAN_RIGHT 2
#define DVR_PTZ_TILT_UP 3
#define DVR_PTZ_TILT_DOWN 4
#define DVR_PTZ_ZOOM_OUT 5
#define DVR_PTZ_ZOOM_IN 6
#define DVR_PTZ_FOCUS_OUT 7
#define DVR_PTZ_FOCUS_IN 8
#define DVR_PTZ_PRESET_STORE 9
#define DVR_PTZ_PRESET_RECALL 10
#define DVR_PTZ_SWING 11
#define DVR_PTZ_MAX_SPEED 9
int dvrControlPTZ(int handle, uint16_t camera, int command, uint8_t value, int value2);
/* Setup records. Each model family has its own record of fixed size; the library carries its bytes
 * unchanged. Reading the record takes the recorder's setup lock: other clients are refused with
 * DVR_ERR_LOCKED (1018) until dvrReleaseSetup or the holder's disconnection. A write carries the
 * password of the account logged in, which the recorder checks (DVR_ERR_PASSWORD when wrong); the
 * password itself does not travel. DVR_ERR_INVALID_ARG when the record's family is not the
 * recorder's; DVR_ERR_NO_RIGHT for an account that may not change the setup. */
#define DVR_SETUP_ZMT4_BYTES 12312
#define DVR_SETUP_QRX8_BYTES 22856
#define DVR_SETUP_QRX16_BYTES 43464
typedef struct _sDVR_SETUP_ZMT4 {
    uint8_t bytes[DVR_SETUP_ZMT4_BYTES];
} _sDVR_SETUP_ZMT4;
typedef struct _sDVR_SETUP_QRX8 {
    uint8_t bytes[DVR_SETUP_QRX8_BYTES];
} _sDVR_SETUP_QRX8;
typedef struct _sDVR_SETUP_QRX16 {
    uint8_t bytes[DVR_SETUP_QRX16_BYTES];
} _sDVR_SETUP_QRX16;
int dvrGetSetupZMT4(int handle, _sDVR_SETUP_ZMT4* record, const char* password);
int dvrGetSetupQRX8(int handle, _sDVR_SETUP_QRX8* record, const char* password);
int dvrGetSetupQRX16(int handle, _sDVR_SETUP_QRX16* record, const char* password);
int dvrSetSetupZMT4(int handle, const _sDVR_SETUP_ZMT4* record, const char* password);
int dvrSetSetupQRX8(int handle, const _sDVR_SETUP_QRX8* record, const char* password);
int dvrSetSetupQRX16(int handle, const _sDVR_SETUP_QRX16* record, const char* password);
int dvrReleaseSetup(int handle);

/* Sends length bytes of mu-law sound (8 kHz, mono, at most 8160 bytes) to the recorder's loudspeaker.
 * level is the loudness 0-100 (100 as recorded). The sound is written to the connection and not
 * answered: the call returns once it is on its way. Safe from any thread. */
int dvrSendAudio(int handle, const uint8_t* samples, int length, int level);

/* Delivery counters of a handle, for diagnostics and benchmarks (not part of the Windows library). */
typedef struct DvrStats {
    uint64_t framesDelivered; /* taken with dvrGetFrame */
    uint64_t framesDropped;   /* dropped because the caller fell behind */
    uint64_t decodeErrors;
    uint64_t ageSumUs; /* sum and maximum of the time from a frame's arrival to its dvrGetFrame */
    uint64_t ageMaxUs;
} DvrStats;
int dvrGetStats(int handle, DvrStats* stats);

/* The meaning of a result code in words (not part of the Windows library; used by tools). */
const char* dvrErrorText(int code);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(_sDVR_DTIME) == 20, "_sDVR_DTIME is 20 bytes");
static_assert(offsetof(_sDVR_DTIME, month) == 4 && offsetof(_sDVR_DTIME, minute) == 7, "_sDVR_DTIME layout");
static_assert(offsetof(_sDVR_DTIME, zoneA) == 8 && offsetof(_sDVR_DTIME, zoneB) == 12, "_sDVR_DTIME layout");
static_assert(offsetof(_sDVR_DTIME, second) == 16, "_sDVR_DTIME layout");
static_assert(sizeof(_sDVR_FRAME_HEADER) == 44, "frame header is 44 bytes");
static_assert(offsetof(_sDVR_FRAME_HEADER, width) == 4 && offsetof(_sDVR_FRAME_HEADER, height) == 6,
              "frame header layout");
static_assert(offsetof(_sDVR_FRAME_HEADER, length) == 8 && offsetof(_sDVR_FRAME_HEADER, time) == 12,
              "frame header layout");
static_assert(sizeof(_sDVR_NOTIFY) == 8, "notification is 8 bytes");
static_assert(sizeof(_sDVR_LOG_ENTRY) == 104, "log entry is 104 bytes");
static_assert(offsetof(_sDVR_LOG_ENTRY, camera) == 20 && offsetof(_sDVR_LOG_ENTRY, kind) == 24,
              "log entry layout");
static_assert(offsetof(_sDVR_LOG_ENTRY, code) == 26 && offsetof(_sDVR_LOG_ENTRY, subCode) == 28 &&
                  offsetof(_sDVR_LOG_ENTRY, extra) == 30,
              "log entry layout");
static_assert(offsetof(_sDVR_LOG_BUFFER, count) == 8 && offsetof(_sDVR_LOG_BUFFER, entries) == 12,
              "log buffer layout");
static_assert(sizeof(_sDVR_LIVE_BACKUP_ENTRY) == 520, "live backup entry is 520 bytes");
static_assert(offsetof(_sDVR_LIVE_BACKUP_ENTRY, includeAudio) == 1 &&
                  offsetof(_sDVR_LIVE_BACKUP_ENTRY, folder) == 2 &&
                  offsetof(_sDVR_LIVE_BACKUP_ENTRY, name) == 262 &&
                  offsetof(_sDVR_LIVE_BACKUP_ENTRY, mark) == 518,
              "live backup entry layout");
static_assert(sizeof(_sDVR_SEARCH_BACKUP_ENTRY) == 560, "search backup entry is 560 bytes");
static_assert(offsetof(_sDVR_SEARCH_BACKUP_ENTRY, end) == 20 &&
                  offsetof(_sDVR_SEARCH_BACKUP_ENTRY, included) == 40 &&
                  offsetof(_sDVR_SEARCH_BACKUP_ENTRY, option) == 41 &&
                  offsetof(_sDVR_SEARCH_BACKUP_ENTRY, folder) == 42 &&
                  offsetof(_sDVR_SEARCH_BACKUP_ENTRY, name) == 302 &&
                  offsetof(_sDVR_SEARCH_BACKUP_ENTRY, mark) == 558,
              "search backup entry layout");
static_assert(sizeof(_sDVR_SETUP_ZMT4) == 12312 && sizeof(_sDVR_SETUP_QRX8) == 22856 &&
                  sizeof(_sDVR_SETUP_QRX16) == 43464,
              "setup record sizes");
static_assert(sizeof(_sDVR_CAMERA_ENTRY) == 14, "camera entry is 14 bytes");
static_assert(offsetof(_sDVR_CAMERA_INFO, cameras) == 12 && sizeof(_sDVR_CAMERA_INFO) == 12 + 16 * 14,
              "camera info layout");
#endif

#endif /* QVDVRSDK_H */
