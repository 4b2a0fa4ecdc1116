#pragma once

#include <QWidget>

class CServerList;
class QListWidget;

// The recorders of the server list with the Add, Edit and Delete commands, shown in the left
// panel until the connection tree takes its place.
class CServerListPanel : public QWidget {
    Q_OBJECT
public:
    CServerListPanel(CServerList& list, QWidget* parent = nullptr);

    // Shows the list as it is now.
    void Refresh();
    // The slot of the selected recorder, or -1.
    int SelectedSlot() const;
    void SelectSlot(int slot);

    QListWidget* List() const { return m_list; }

signals:
    void connectRequested(int slot);
    void disconnectRequested(int slot);

private:
    CServerList& m_serverList;
    QListWidget* m_list;
};
