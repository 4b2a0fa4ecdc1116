#include "connection/RetryPolicy.h"

#include "qvdvrsdk.h"

int RetryPolicy::PauseMs(int attempt) {
    constexpr int kLongestMs = 30000;
    if (attempt < 0)
        attempt = 0;
    return attempt >= 5 ? kLongestMs : 1000 << attempt;
}

bool RetryPolicy::WorthRetrying(int sdkCode) {
    switch (sdkCode) {
    case DVR_ERR_CONNECT:
    case DVR_ERR_TRANSFER:
    case DVR_ERR_TIMEOUT:
    case DVR_ERR_CLOSED:
    case DVR_ERR_NO_DATA:
        return true;
    default:
        return false;
    }
}

bool RetryPolicy::RetriesClosing(int eventCode, int detail) {
    constexpr int kInterruptedByAnotherRemote = 2;
    return eventCode != DVR_EVENT_CLOSED || ((detail >> 16) & 0xFFFF) != kInterruptedByAnotherRemote;
}
