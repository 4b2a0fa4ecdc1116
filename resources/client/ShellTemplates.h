#pragma once

#include "dialogs/DialogTemplate.h"

// The application shell's small windows.
extern const DialogTemplate kSplashTemplate;        // 143
extern const DialogTemplate kLoginProgressTemplate; // 148
extern const DialogTemplate kAboutTemplate;         // 100

// Control ids of these templates. Pictures and captions nobody addresses have the id -1.
enum ShellControl {
    IDC_SHELL_STATIC = -1,
    IDC_ABOUT_ACCEPT = 1, // the dialog's OK
    IDC_SPLASH_PROGRESS = 1303,
    IDC_SPLASH_STATUS = 1304,
    IDC_LOGIN_PROGRESS = 1313,
    IDC_ABOUT_LICENCE = 1309,
    IDC_ABOUT_UPDATE = 1310,
    IDC_ABOUT_BUILD = 1341,
    IDC_ABOUT_VERSION = 1342,
    IDC_ABOUT_PRODUCT = 1343,
    IDC_ABOUT_LICENCE_CAPTION = 1344,
};
