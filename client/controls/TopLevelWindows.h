#pragma once

class QString;
class QWidget;

// The visible top-level window with this title, or null. Dialogs of other features are found by
// their titles, so a feature can ask whether another's window is open without knowing its class.
QWidget* FindTopLevelWindow(const QString& title);
