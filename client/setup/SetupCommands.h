#pragma once

#include "app/MessageMap.h"

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class CDialogSetup;
class CServer;
class CSetupRecord;
class QWidget;
class SharedState;
struct RecorderEntry;

// What remote setup asks of the main window.
struct SetupCommandsHooks {
    // The connection thread of a recorder, or null.
    std::function<CServer*(const RecorderEntry*)> server;
    // The recorder's setup came: latch "Setup" and change to the remote setup view; false when
    // the view could not change.
    std::function<bool()> enterSetupMode;
    // The recorder refused the setup: the current mode's button latches again.
    std::function<void()> relatchModeButton;
    // Another recorder becomes the active one while in setup (its setup is held already).
    std::function<void(RecorderEntry* entry)> makeActive;
    // Status pane text.
    std::function<void(const QString& text)> setStatus;
    // The camera titles of a recorder slot as the display draws them, after a save.
    std::function<void(int slot)> refreshTitles;
    // A save changed the administrator's password: the connection ends with this reason.
    std::function<void(RecorderEntry* entry, const QString& reason)> disconnect;
    // A save gave the recorder's ADMIN account the password the entry logs in with from now on:
    // the server list keeps it (in the keyring) for the next connection.
    std::function<void(RecorderEntry* entry, const QString& password)> storePassword;
};

// The main window's part of remote setup: the Setup command's request and its answer, the
// container over the video area and its Save, leaving setup (the recorder's lock given back),
// switching recorders while in setup, and the holder of the current record. Every recorder
// library call runs on the recorder's connection thread; this class asks by message and acts on
// the answers. User-interface thread only.
class SetupCommands : public QObject {
    Q_OBJECT
public:
    // The container is a child of `area`'s owner, `containerParent`.
    SetupCommands(SharedState& state, QWidget* window, QWidget* containerParent, SetupCommandsHooks hooks);
    ~SetupCommands() override;

    // The Setup command with a connected active recorder: asks it for its setup.
    void Request(RecorderEntry* active);
    // The Active command in setup: the other recorder's setup is asked for first; the switch
    // happens once it is granted.
    void SwitchTo(RecorderEntry* entry);
    // WM_SETUP_REQUEST from a connection thread.
    void OnReply(AppMessage& m);

    // The remote setup view shows the container over `area` (client coordinates) or hides it.
    void Show(const QRect& area);
    void Hide();
    // Leaving the remote setup view (or shutting down): the recorder's lock goes back and the
    // record is freed.
    void Leave();
    // Save: every page writes into the record, which goes to the recorder and is read back.
    void Save();
    // The view is about to close without the operator asking (its recorder went away): what the
    // status line said of the last save, which the view change wipes, comes in a box.
    void ReportLastSave();

    CDialogSetup* Container() const { return m_container; }
    CSetupRecord* Record() const { return m_record.get(); }
    RecorderEntry* Recorder() const { return m_entry; }
    bool Saving() const { return m_saving; }
    // The path of the last backup written before a save, empty for none.
    QString LastBackup() const { return m_lastBackup; }

private:
    void Install(RecorderEntry* entry, std::shared_ptr<CSetupRecord> record);
    void Release(RecorderEntry* entry);
    void OnSaved(int result, bool readBackSame);
    // No answer came: the connection went while the save was on its way.
    static bool IsAnswerLost(int result);
    // What the operator reads of a save's outcome.
    QString SaveOutcomeText(int result, bool readBackSame) const;
    void ShowOutcome(const QString& text);

    SharedState& m_state;
    QWidget* m_window;
    SetupCommandsHooks m_hooks;
    CDialogSetup* m_container = nullptr;
    std::shared_ptr<CSetupRecord> m_record;
    // The record as the recorder last gave or took it, kept before each save.
    std::vector<std::uint8_t> m_received;
    RecorderEntry* m_entry = nullptr;
    // Recorders asked for their setup, not answered yet, and whether the answer switches to them.
    std::vector<std::pair<RecorderEntry*, bool>> m_asked;
    bool m_saving = false;
    QString m_lastBackup;
    // What the status line says of the last save of this setup view; empty for nothing yet, or
    // when a box said it already.
    QString m_lastOutcome;
};
