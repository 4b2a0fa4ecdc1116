#pragma once
// Model codes of the recorder family. A recorder reports its code at login, and the code alone
// fixes how many cameras it has; the recorder and every client derive the count from this one
// table, so the two ends cannot disagree about which cameras exist.

namespace ubo::proto {

// Cameras of a recorder by its model code: 4, 8 or 16. Codes not listed are 16-camera models.
constexpr int cameraCountForModel(int modelCode) {
    switch (modelCode) {
    case 2:
    case 3:
    case 13:
        return 4;
    case 7:
    case 8:
    case 11:
    case 17:
        return 8;
    default:
        return 16;
    }
}

} // namespace ubo::proto
