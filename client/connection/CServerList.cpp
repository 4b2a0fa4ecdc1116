/*
 * Holds the recorder entries in fixed slots and publishes a plain pointer to each in the shared
 * state, where other code finds them. Load comes first, since it sets the path and decides whether
 * saving is allowed. An add, edit or delete then asks the user, changes the slot, saves the list
 * and calls the changed callback. Keys of renamed or deleted recorders are collected along the
 * way, and their passwords are removed only after a successful write.
 */
#include "connection/CServerList.h"

#include "ClientStrings.h"
#include "app/FixedText.h"
#include "credentials/CredentialStore.h"

#include <utility>

CServerList::CServerList(SharedState& state, ICredentialStore* credentials, IServerListUi& ui)
    : m_state(state), m_credentials(credentials), m_ui(ui) {}

// The shared state holds plain pointers into m_entries, so they are cleared here, before the
// members and the entries they own are destroyed.
CServerList::~CServerList() {
    for (auto& slot : m_state.recorders)
        slot = nullptr;
    m_state.recorderCount = 0;
}

void CServerList::Publish(int slot) {
    m_state.recorders[slot] = m_entries[slot].get();
}

// An empty slot and a number out of range both give null, so callers need only one test.
RecorderEntry* CServerList::Entry(int slot) const {
    return (slot >= 0 && slot < static_cast<int>(m_entries.size())) ? m_entries[slot].get() : nullptr;
}

int CServerList::Count() const {
    return m_state.recorderCount.load();
}

void CServerList::ReportKeyring(const QString& error) {
    // The keyring is reported once for the life of this object, however many loads and saves fail
    // to reach it.
    if (m_keyringReported)
        return;
    m_keyringReported = true;
    m_ui.ShowMessage(
        QStringLiteral("The desktop keyring cannot be reached (%1). Recorder passwords are kept only "
                       "until Ubo Remote closes; they are never written to the server list file.")
            .arg(error.isEmpty() ? QStringLiteral("no Secret Service") : error),
        SharedState::AppTitle());
}

void CServerList::Load(const QString& configurationFolder, ServerRecordFormat format) {
    m_path = ServerListPath(configurationFolder);
    const ServerListLoad load = LoadServerList(m_path, format, m_entries, m_credentials);
    // Empty slots are published too, as null.
    for (int slot = 0; slot < static_cast<int>(m_entries.size()); ++slot)
        Publish(slot);
    m_state.recorderCount = load.count;
    if (load.status == ServerListLoad::Status::ReadError) {
        // Later changes still apply in memory, but Save returns at once, so the unreadable file
        // stays untouched.
        m_readOnly = true;
        m_ui.ShowMessage(
            QStringLiteral("The server list %1 could not be read. It is left as it is, and changes to "
                           "the list are not saved until Ubo Remote is started again.")
                .arg(m_path),
            SharedState::AppTitle());
    }
    if (load.keyringUnavailable)
        ReportKeyring(load.keyringError);
    if (changed)
        changed();
}

void CServerList::Save() {
    if (m_readOnly)
        return;
    const ServerListSave save = SaveServerList(m_path, m_entries, m_credentials);
    if (save.keyringUnavailable)
        ReportKeyring(save.keyringError);
    if (!save.written) {
        m_ui.ShowMessage(QStringLiteral("The server list could not be saved to %1.").arg(m_path),
                         SharedState::AppTitle());
        return;
    }
    // The file no longer names the recorders that were renamed or deleted: their passwords go now,
    // and not before, since the file kept after a failed save still names them.
    if (!m_credentials)
        return;
    // The exchange empties the list, and a key that an entry uses again is kept. For example, a
    // recorder is renamed from A to B and that save fails, then it is renamed back to A and the
    // save works: both keys are waiting, A is in use and stays, B is removed.
    for (const QString& key : std::exchange(m_staleKeys, {})) {
        bool used = false;
        for (const auto& e : m_entries)
            used = used || (e && CredentialKey(*e) == key);
        if (!used)
            m_credentials->Remove(key);
    }
}

int CServerList::AddServer() {
    // This check also ends the search below: with fewer recorders than slots, a free one exists.
    // With slots 0, 1 and 3 taken, the new entry gets slot 2.
    if (Count() >= static_cast<int>(m_entries.size())) {
        m_ui.ShowMessage(ClientStrings::Load(IDS_SERVER_LIST_FULL), SharedState::AppTitle());
        return -1;
    }
    int slot = 0;
    while (m_entries[slot])
        ++slot;
    auto entry = std::make_unique<RecorderEntry>(NewRecorderEntry());
    // The entry belongs to this method until the dialog is accepted, so cancelling discards it and
    // leaves the list as it was.
    if (!m_ui.RunConnectionDialog(*entry, m_entries, slot))
        return -1;
    entry->slot = slot;
    m_entries[slot] = std::move(entry);
    Publish(slot);
    Save();
    m_state.recorderCount = Count() + 1;
    if (changed)
        changed();
    return slot;
}

int CServerList::EditServer(int slot) {
    RecorderEntry* entry = Entry(slot);
    if (!entry)
        return -1;
    if (entry->connected) {
        m_ui.ShowMessage(ClientStrings::Load(IDS_DISCONNECT_BEFORE_EDIT), SharedState::AppTitle());
        return -1;
    }
    // Taken before the entry is overwritten, since the old name or address is gone afterwards.
    const QString oldKey = CredentialKey(*entry);
    // The dialog edits a copy, so cancelling changes nothing. The accepted copy is assigned into
    // the existing object, which keeps the published pointer valid.
    RecorderEntry edited = *entry;
    if (!m_ui.RunConnectionDialog(edited, m_entries, slot))
        return -1;
    *entry = edited;
    // The password moves with the entry's new name or address.
    if (m_credentials && !m_readOnly && oldKey != CredentialKey(*entry))
        m_staleKeys.push_back(oldKey);
    Save();
    if (changed)
        changed();
    return slot;
}

bool CServerList::SetPassword(int slot, const QString& password) {
    RecorderEntry* entry = Entry(slot);
    if (!entry)
        return false;
    // The password reaches the keyring through Save, so when the list is read-only it changes in
    // memory only.
    SetField(entry->password, password);
    Save();
    return true;
}

int CServerList::DeleteServer(int slot) {
    RecorderEntry* entry = Entry(slot);
    if (!entry)
        return -1;
    if (entry->connected) {
        m_ui.ShowMessage(ClientStrings::Load(IDS_DISCONNECT_BEFORE_DELETE), SharedState::AppTitle());
        return -1;
    }
    if (!m_ui.Confirm(ClientStrings::Load(IDS_CONFIRM_DELETE_CONNECTION), QStringLiteral("Confirm Delete")))
        return -1;
    // The key is built while the entry still exists, and the shared pointers to it are cleared
    // before it is freed.
    const QString key = CredentialKey(*entry);
    m_state.recorders[slot] = nullptr;
    if (m_state.selectedRecorder.load() == entry)
        m_state.selectedRecorder = nullptr;
    m_entries[slot].reset();
    m_state.recorderCount = Count() - 1;
    // When the list is read-only the file goes on naming this recorder, so its password is not
    // marked for removal.
    if (m_credentials && !m_readOnly)
        m_staleKeys.push_back(key);
    Save();
    if (changed)
        changed();
    return slot;
}
