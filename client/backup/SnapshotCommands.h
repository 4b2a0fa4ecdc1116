#pragma once

#include "app/SharedState.h"
#include "backup/Snapshot.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class CVideoDisplay;
class QFileDialog;
class QWidget;

// What the snapshot command asks of the main window.
struct SnapshotHooks {
    // The display thread whose search frame stores hold the pictures, or null.
    std::function<CVideoDisplay*()> display;
    // The saved saving folder of the local settings: the save dialog opens there.
    std::function<QString()> savedFolder;
};

// The main window's part of snapshots: the "PrintScreen" command takes the stamped copy of the one
// search division's last picture and posts it to the window (WM_SNAPSHOT_TAKEN); the window hands
// the message back here, which asks for a file ("Save as") and saves a BMP or JPEG file there, or
// stages it for the disc burner when the folder lies on a disc. User-interface thread.
class SnapshotCommands : public QObject {
    Q_OBJECT
public:
    SnapshotCommands(SharedState& state, QWidget* window, SnapshotHooks hooks);

    // Acts only in Search with one division shown and no playback running.
    void TakeSnapshot();
    // WM_SNAPSHOT_TAKEN: the picture travels as the message's payload.
    void OnSnapshotTaken(SnapshotPicture picture);

    // The save dialog while it is open (a disconnection closes it), else null.
    QFileDialog* SaveDialog() const;
    bool IsSaveOpen() const { return m_saveOpen; }

    // Saves to the chosen path as the dialog's OK does: by the extension, through the staging
    // folder for a disc. False when nothing was saved (the operator was told why).
    bool SaveTo(const SnapshotPicture& picture, const QString& path);

    // The filters of string 104 as the file dialog takes them.
    static QStringList NameFilters();

private:
    SharedState& m_state;
    QWidget* m_window;
    SnapshotHooks m_hooks;
    QPointer<QFileDialog> m_dialog;
    bool m_saveOpen = false;
};
