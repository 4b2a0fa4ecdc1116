#pragma once

#include <span>

// The main window's picture buttons: the strip each one draws and the string its tooltip shows.
struct MainToolbarButton {
    int controlId;
    int strip;   // bitmap resource
    int toolTip; // string resource
};

std::span<const MainToolbarButton> MainToolbarButtons();
