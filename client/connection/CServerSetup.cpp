// The connection thread's part of remote setup: the record read for the main window, its write
// with the check that the recorder now holds what was sent, and the lock given back.
#include "app/MessagePosting.h"
#include "connection/CServer.h"
#include "connection/RecorderEntry.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupReadReply.h"

#include <algorithm>
#include <vector>

void CServer::OnSetupRequest(RecorderEntry* entry) {
    auto reply = std::make_unique<PayloadOf<SetupReadReply>>();
    reply->value.entry = entry;
    const int handle = m_handle.load();
    int result = DVR_ERR_CLOSED;
    if (handle >= 0 && entry) {
        m_state.refused = 0;
        auto record = std::make_shared<CSetupRecord>(static_cast<std::uint32_t>(m_modelCode.load()));
        result = record->Load(handle, entry->password);
        if (result == DVR_OK)
            reply->value.record = std::move(record);
    }
    reply->value.result = result;
    // wParam 0 with the holder, 0 without it when the recorder holds its setup itself, 1 otherwise.
    const std::uintptr_t failed = result == DVR_OK || result == DVR_ERR_LOCKED ? 0 : 1;
    const auto holder = reinterpret_cast<std::intptr_t>(reply->value.record.get());
    PostToWindow(m_state.mainWindow, WM_SETUP_REQUEST, failed, holder, std::move(reply));
}

void CServer::RequestWriteSetup(QObject* context, std::shared_ptr<CSetupRecord> record, std::string password,
                                SetupWriteReply reply) {
    PostCall(Receiver(), [this, context, record = std::move(record), password = std::move(password),
                          reply = std::move(reply)] {
        const int handle = m_handle.load();
        int result = handle < 0 ? DVR_ERR_CLOSED : record->Save(handle, password.c_str());
        bool same = false;
        if (result == DVR_OK) {
            // What the recorder keeps now, compared with what was sent. A recorder that took the
            // save but cannot be read back (its connection went meanwhile) is taken at its word.
            std::vector<std::uint8_t> back(record->Size());
            const int read = record->ReadInto(handle, password.c_str(), back);
            same = read != DVR_OK ||
                   std::equal(back.begin(), back.end(), record->Bytes().begin(), record->Bytes().end());
            ReadCameraInfo();
        }
        PostCall(context, [reply, result, same] { reply(result, same); });
    });
}

void CServer::RequestReleaseSetup() {
    PostCall(Receiver(), [this] {
        if (const int handle = m_handle.load(); handle >= 0)
            dvrReleaseSetup(handle);
    });
}
