#pragma once
// Connection threads run without the main window: the connection manager behind the window's
// stand-in, and one recorder on loopback in slot 0, not yet connected. A fixture derives from this
// beside its gtest base and closes the connections in its TearDown before it stops its display,
// which the ending threads still post to.
#include "MainWindowStandIn.h"
#include "ServerListSeed.h"
#include "app/SharedState.h"
#include "connection/CConnectionManager.h"
#include "connection/IConnectionHost.h"

#include <memory>

class StandInConnections {
protected:
    void OpenConnections(SharedState& state, IConnectionHost& host, int port) {
        manager = std::make_unique<CConnectionManager>(state, host, nullptr);
        window = std::make_unique<MainWindowStandIn>(*manager);
        state.mainWindow = window.get();
        entry = LoopbackEntry("Loopback", port);
        entry.slot = 0;
        state.recorders[0] = &entry;
        state.recorderCount = 1;
    }

    void CloseConnections(SharedState& state) {
        manager.reset();
        // Whatever the ending threads posted goes unread with the stand-in.
        state.mainWindow = nullptr;
        window.reset();
    }

    std::unique_ptr<CConnectionManager> manager;
    std::unique_ptr<MainWindowStandIn> window;
    RecorderEntry entry{};
};
