#pragma once

#include "app/SharedState.h"

#include <QString>
#include <vector>

// Menu command ids of the main window.
enum MainMenuCommand {
    ID_FILE_EXIT = 32771,
    ID_VIEW_DIVISION1 = 32772,
    ID_VIEW_DIVISION4 = 32773,
    ID_VIEW_DIVISION16 = 32775,
    ID_VIEW_DIVISION9 = 32776,
    ID_HELP_ABOUT = 32777,
    ID_WINDOW_MINIMIZE = 32793,
    ID_VIEW_FULLSCREEN = 32800,
    ID_TOOLS_SETUP_MODE = 32803,
    ID_CHANNEL_DISABLE = 32805,
    ID_LOGO_MENU = 32827,
    ID_TOOLS_LIVE_MODE = 32832,
    ID_TOOLS_SEARCH_MODE = 32833,
    ID_HELP_INDEX = 32835,
};

// One entry of a menu bar: a command (id > 0), a separator (id 0, no text) or a sub-menu.
struct MenuItemSpec {
    int id = 0;
    QString text;
    bool enabled = true;
    std::vector<MenuItemSpec> children;
};

// The main menu for a mode: which entries exist and which are greyed. `busy` greys the mode
// entries and Exit while a mode change is in progress; `accountGroup` is the active recorder's
// group, or -1 without an active recorder.
std::vector<MenuItemSpec> BuildMenuSpec(ViewMode mode, bool busy, int accountGroup);

// The one-entry division context menu ("ChannelMenu").
std::vector<MenuItemSpec> ChannelMenuSpec();

// The title drawn at the end of the menu bar.
QString ModeTitle(ViewMode mode, int modelNumber);
