#include "app/MainMenu.h"

std::vector<MenuItemSpec> BuildMenuSpec(ViewMode mode, bool busy, int accountGroup) {
    const bool liveView = mode == ViewMode::Live;
    const bool recorderView =
        mode == ViewMode::Live || mode == ViewMode::Search || mode == ViewMode::RemoteSetup;

    const bool divisionsEnabled = liveView;
    const bool liveEnabled = recorderView && !busy;
    const bool exitEnabled = recorderView ? !busy : true;

    std::vector<MenuItemSpec> tools;
    tools.push_back({ID_TOOLS_LIVE_MODE, QStringLiteral("&Live Mode"), liveEnabled, {}});
    if (recorderView) {
        // Set by the account group: 1 may search and set up, 2 may only search, 3 neither; any
        // other group (or no active recorder) leaves both entries out.
        if (accountGroup >= 1 && accountGroup <= 3) {
            const bool search = !busy && accountGroup <= 2;
            const bool setup = !busy && accountGroup == 1;
            tools.push_back({ID_TOOLS_SEARCH_MODE, QStringLiteral("&Search Mode"), search, {}});
            tools.push_back({ID_TOOLS_SETUP_MODE, QStringLiteral("S&etup Mode"), setup, {}});
        }
    } else {
        tools.push_back({ID_TOOLS_SEARCH_MODE, QStringLiteral("&Search Mode"), false, {}});
        tools.push_back({ID_TOOLS_SETUP_MODE, QStringLiteral("S&etup Mode"), true, {}});
    }

    return {
        {0, QStringLiteral("&File"), true, {{ID_FILE_EXIT, QStringLiteral("&Exit"), exitEnabled, {}}}},
        {0,
         QStringLiteral("&View"),
         true,
         {{0,
           QStringLiteral("&Screen Divisions"),
           divisionsEnabled,
           {{ID_VIEW_DIVISION4, QStringLiteral("&4 Divisions"), divisionsEnabled, {}},
            {ID_VIEW_DIVISION9, QStringLiteral("&9 Divisions"), divisionsEnabled, {}},
            {ID_VIEW_DIVISION16, QStringLiteral("&16 Divisions"), divisionsEnabled, {}}}},
          {ID_VIEW_FULLSCREEN, QStringLiteral("&Full Screen"), divisionsEnabled, {}}}},
        {0, QStringLiteral("&Tools"), true, std::move(tools)},
        {0, QStringLiteral("&Window"), true, {{ID_WINDOW_MINIMIZE, QStringLiteral("&Minimize"), true, {}}}},
        {0,
         QStringLiteral("&Help"),
         true,
         {{ID_HELP_INDEX, QStringLiteral("Help &Index"), true, {}},
          {ID_HELP_ABOUT, QStringLiteral("&About"), true, {}}}},
    };
}

std::vector<MenuItemSpec> ChannelMenuSpec() {
    return {{ID_CHANNEL_DISABLE, QStringLiteral("Disable"), true, {}}};
}

QString ModeTitle(ViewMode mode, int modelNumber) {
    switch (mode) {
    case ViewMode::Live:
        return QStringLiteral("Ubo %1 - Live Mode").arg(modelNumber);
    case ViewMode::Search:
        return QStringLiteral("Ubo %1 - Search Mode").arg(modelNumber);
    case ViewMode::RemoteSetup:
        return QStringLiteral("Ubo %1 - Setup Mode").arg(modelNumber);
    case ViewMode::Idle:
    case ViewMode::FullScreen:
    case ViewMode::LocalSetup:
        break;
    }
    return QStringLiteral("Ubo Remote");
}
