#include "connection/ConnectionMenus.h"

#include "ClientStrings.h"

#include <algorithm>

bool AnyCameraShown(const SharedState& s, const RecorderEntry& entry) {
    if (entry.slot < 0 || entry.slot >= kMaxRecorders)
        return false;
    const int cameras = std::clamp(entry.cameraCount, 0, 16);
    for (int c = 0; c < cameras; ++c)
        if (s.channels[entry.slot * 16 + c].division.load() >= 0)
            return true;
    return false;
}

namespace {
bool Retrying(const SharedState& s, const RecorderEntry& entry) {
    return entry.slot >= 0 && entry.slot < kMaxRecorders && s.retrying[entry.slot].load();
}

// Connected, or being connected again: what Disconnect acts on.
bool AnyConnected(const SharedState& s) {
    for (const auto& slot : s.recorders)
        if (const RecorderEntry* e = slot.load(); e && (e->connected || Retrying(s, *e)))
            return true;
    return false;
}

MenuItemSpec Entry(int id, const char* text, bool enabled) {
    return {id, QString::fromLatin1(text), enabled, {}};
}
} // namespace

std::optional<ConnectionMenu> ConnectionMenuFor(ViewMode mode, const RecorderEntry* entry,
                                                const SharedState& s) {
    if (mode == ViewMode::Live || mode == ViewMode::Idle) {
        if (!entry) {
            MenuItemSpec disconnectAll = Entry(ID_CONNECTION_DISCONNECT_ALL, "Disconnect all", false);
            if (AnyConnected(s)) {
                disconnectAll.text = ClientStrings::Load(IDS_DISCONNECT_ALL);
                disconnectAll.enabled = true;
            }
            return ConnectionMenu{QStringLiteral("RootNodeMenu"),
                                  {Entry(ID_CONNECTION_NEW, "New connection", true), disconnectAll}};
        }
        const bool connected = entry->connected != 0;
        const bool active = entry == s.activeRecorder.load();
        MenuItemSpec disableAll = Entry(ID_CONNECTION_DISABLE_ALL, "Disable all", false);
        if (connected && AnyCameraShown(s, *entry)) {
            disableAll.text = ClientStrings::Load(IDS_DISABLE_ALL);
            disableAll.enabled = true;
        }
        return ConnectionMenu{
            QStringLiteral("Connection"),
            {Entry(ID_CONNECTION_ACTIVE, "Active", connected && !active),
             Entry(ID_CONNECTION_CONNECT, "Connect", !connected),
             Entry(ID_CONNECTION_DISCONNECT, "Disconnect", connected || Retrying(s, *entry)),
             Entry(ID_CONNECTION_EDIT, "Edit", !connected), Entry(ID_CONNECTION_DELETE, "Delete", !connected),
             disableAll}};
    }
    if (mode == ViewMode::Search || mode == ViewMode::RemoteSetup) {
        if (!entry || !entry->connected || entry->cameraCount <= 0 || entry == s.activeRecorder.load())
            return std::nullopt;
        const bool groupAllows =
            mode == ViewMode::RemoteSetup ? entry->accountGroup == 1 : entry->accountGroup != 3;
        if (!groupAllows)
            return std::nullopt;
        return ConnectionMenu{QStringLiteral("SearchConnectionMenu"),
                              {Entry(ID_CONNECTION_SEARCH_ACTIVE, "Active", true)}};
    }
    return std::nullopt;
}
