#include "controls/ConnectionToolbar.h"

#include "ClientToolbars.h"
#include "controls/CSmartToolbar.h"

ConnectionToolbarState ConnectionToolbarStateFor(ViewMode mode, const RecorderEntry* selected,
                                                 int connectedCount) {
    const bool liveOrIdle = mode == ViewMode::Live || mode == ViewMode::Idle;
    if (!selected && connectedCount == 0) {
        if (liveOrIdle)
            return {true, true, false, false, false, false};
        return {true, false, false, false, false, false};
    }
    if (liveOrIdle) {
        if (!selected)
            return {true, std::nullopt, false, false, false, true};
        if (selected->connected)
            return {true, true, false, false, false, true};
        return {true, true, true, true, true, false};
    }
    if (mode == ViewMode::FullScreen)
        return {};
    return {false, false, false, false, false, false};
}

void UpdateToolbar(CSmartToolbar& toolbar, ViewMode mode, const SharedState& state) {
    const ConnectionToolbarState s =
        ConnectionToolbarStateFor(mode, state.selectedRecorder.load(), state.connectedCount.load());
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
