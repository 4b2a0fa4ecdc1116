#include "controls/ConnectionToolbar.h"

#include "ClientToolbars.h"
#include "controls/CSmartToolbar.h"

ConnectionToolbarState ConnectionToolbarStateFor(ViewMode mode, const RecorderEntry* selected,
                                                 int connectedCount, bool selectedRetrying,
                                                 int retryingCount) {
    const bool liveOrIdle = mode == ViewMode::Live || mode == ViewMode::Idle;
    if (!selected && connectedCount + retryingCount == 0) {
        if (liveOrIdle)
            return {true, true, false, false, false, false};
        return {true, false, false, false, false, false};
    }
    if (liveOrIdle) {
        if (!selected)
            return {true, std::nullopt, false, false, false, true};
        if (selected->connected)
            return {true, true, false, false, false, true};
        return {true, true, true, true, true, selectedRetrying};
    }
    if (mode == ViewMode::FullScreen)
        return {};
    return {false, false, false, false, false, false};
}

void UpdateToolbar(CSmartToolbar& toolbar, ViewMode mode, const SharedState& state) {
    const RecorderEntry* selected = state.selectedRecorder.load();
    int retrying = 0;
    for (const auto& flag : state.retrying)
        retrying += flag.load() ? 1 : 0;
    const bool selectedRetrying = selected && selected->slot >= 0 && selected->slot < kMaxRecorders &&
                                  state.retrying[selected->slot].load();
    const ConnectionToolbarState s =
        ConnectionToolbarStateFor(mode, selected, state.connectedCount.load(), selectedRetrying, retrying);
    if (s.bar)
        toolbar.setEnabled(*s.bar);
    const std::pair<int, std::optional<bool>> buttons[] = {
        {ID_SERVER_ADD, s.add},
        {ID_SERVER_EDIT, s.edit},
        {ID_SERVER_DELETE, s.remove},
        {ID_SERVER_CONNECT, s.connect},
        {ID_SERVER_DISCONNECT, s.disconnect},
    };
    for (const auto& [command, enabled] : buttons)
        if (enabled)
            toolbar.SetButtonEnabled(command, *enabled);
}
