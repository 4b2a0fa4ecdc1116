#pragma once

#include "app/SharedState.h"

#include <optional>

class CSmartToolbar;

// Which buttons of the connection panel's toolbar may be used, by view mode and by the recorder
// selected in the panel. An empty state leaves that button (or the bar) as it is.
struct ConnectionToolbarState {
    std::optional<bool> bar, add, edit, remove, connect, disconnect;
};

// The first rule that holds: nothing selected and nothing connected (Live or Idle: only Add;
// other modes: the bar usable, no button); in Live or Idle by the selected recorder's
// connection, or with none selected but some connected only Disconnect (Add unchanged); in
// Search and the setup modes everything off; in FullScreen nothing changes. A recorder whose lost
// connection is being tried again counts as connected for Disconnect, which ends the trying.
ConnectionToolbarState ConnectionToolbarStateFor(ViewMode mode, const RecorderEntry* selected,
                                                 int connectedCount, bool selectedRetrying = false,
                                                 int retryingCount = 0);

// Applies the rules to the toolbar (user-interface thread).
void UpdateToolbar(CSmartToolbar& toolbar, ViewMode mode, const SharedState& state);
