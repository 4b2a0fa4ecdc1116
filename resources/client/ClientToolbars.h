#pragma once

#include <span>

// Toolbar resources: a strip of equal images and one command per image, in order. A command of 0
// is a separator.
struct ToolbarTemplate {
    int id;
    int bitmap;
    int imageWidth, imageHeight;
    std::span<const int> commands;
};

// nullptr for an unknown id.
const ToolbarTemplate* FindToolbar(int id);

enum ClientToolbar {
    IDR_CONNECTION_TOOLBAR = 413,
};

// The connection panel's toolbar commands; each one's tooltip is the string of its number.
enum ConnectionToolbarCommand {
    ID_SERVER_ADD = 32819,
    ID_SERVER_EDIT = 32820,
    ID_SERVER_PROPERTIES = 32821, // the fourth entry, which the panel turns into a separator
    ID_SERVER_DELETE = 32822,
    ID_SERVER_CONNECT = 32823,
    ID_SERVER_DISCONNECT = 32824,
};
