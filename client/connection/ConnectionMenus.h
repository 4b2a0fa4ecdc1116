#pragma once

#include "app/MainMenu.h"
#include "app/SharedState.h"

#include <QString>
#include <optional>
#include <vector>

// Commands of the connection panel's context menus; the main window hands them back to the panel.
enum ConnectionMenuCommand {
    ID_CONNECTION_DISCONNECT = 32778,
    ID_CONNECTION_EDIT = 32779,
    ID_CONNECTION_CONNECT = 32783,
    ID_CONNECTION_DELETE = 32788,
    ID_CONNECTION_NEW = 32789,
    ID_CONNECTION_DISABLE_ALL = 32797,
    ID_CONNECTION_DISCONNECT_ALL = 32806,
    ID_CONNECTION_SEARCH_ACTIVE = 32807,
    ID_CONNECTION_ACTIVE = 32834,
};

struct ConnectionMenu {
    QString name; // "RootNodeMenu", "Connection" or "SearchConnectionMenu"
    std::vector<MenuItemSpec> items;
};

// True when any camera of the recorder is shown in a live division.
bool AnyCameraShown(const SharedState& s, const RecorderEntry& entry);

// The context menu of the root (entry null) or of a recorder item in a view, with its greying;
// none where the view offers no menu for the item. Disconnect also ends the trying again of a
// lost connection.
std::optional<ConnectionMenu> ConnectionMenuFor(ViewMode mode, const RecorderEntry* entry,
                                                const SharedState& s);
