#pragma once

#include "app/SharedState.h"
#include "connection/ServerListFile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ICredentialStore;

// What the server list asks of the user: the Connection dialog, messages and confirmations.
class IServerListUi {
public:
    // Runs the Connection dialog on the entry; true when closed with OK (the entry then holds the
    // accepted fields).
    virtual bool RunConnectionDialog(RecorderEntry& entry, const RecorderSlots& recorders, int ownSlot) = 0;
    virtual void ShowMessage(const QString& text, const QString& caption) = 0;
    virtual bool Confirm(const QString& text, const QString& caption) = 0;

protected:
    ~IServerListUi() = default;
};

// The list of up to 16 recorders: owns the entries, mirrors them into the shared state's
// recorder recorders, and keeps User.cfg in step with every change. User-interface thread only.
class CServerList {
public:
    CServerList(SharedState& state, ICredentialStore* credentials, IServerListUi& ui);
    ~CServerList();

    // Reads User.cfg (converting an earlier release's records). A file that exists but cannot be
    // read is reported and then never written over in this run.
    void Load(const QString& configurationFolder, ServerRecordFormat format);

    // The panel's commands. Each returns the slot it acted on, or -1 when nothing changed.
    int AddServer();
    int EditServer(int slot);
    int DeleteServer(int slot);

    // The recorder now takes another password for the entry's user: kept for the next login, in
    // the keyring like every password. False when the slot is empty.
    bool SetPassword(int slot, const QString& password);

    RecorderEntry* Entry(int slot) const;
    int Count() const;

    // Called after the list changed (the tree follows it).
    std::function<void()> changed;

private:
    void Save();
    void ReportKeyring(const QString& error);
    void Publish(int slot);

    SharedState& m_state;
    ICredentialStore* m_credentials;
    IServerListUi& m_ui;
    RecorderSlots m_entries;
    QString m_path;
    bool m_readOnly = false; // the file could not be read: keep it as it is
    // Keyring entries of recorders renamed or deleted, removed once a save leaves no file naming them.
    QStringList m_staleKeys;
    bool m_keyringReported = false;
};
