#include "ClientToolbars.h"

#include "ClientArtwork.h"

namespace {
constexpr int kConnectionCommands[] = {ID_SERVER_ADD,        ID_SERVER_EDIT,    ID_SERVER_DELETE,
                                       ID_SERVER_PROPERTIES, ID_SERVER_CONNECT, ID_SERVER_DISCONNECT};

constexpr ToolbarTemplate kToolbars[] = {
    {IDR_CONNECTION_TOOLBAR, IDB_CONNECTION_TOOLBAR, 16, 16, kConnectionCommands},
};
} // namespace

const ToolbarTemplate* FindToolbar(int id) {
    for (const ToolbarTemplate& t : kToolbars)
        if (t.id == id)
            return &t;
    return nullptr;
}
