#pragma once

#include "connection/CServerList.h"

class QWidget;

// The server list's questions asked with the Connection dialog and message boxes.
class CServerListUi final : public IServerListUi {
public:
    explicit CServerListUi(QWidget* parent) : m_parent(parent) {}

    bool RunConnectionDialog(RecorderEntry& entry, const RecorderSlots& recorders, int ownSlot) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    bool Confirm(const QString& text, const QString& caption) override;

private:
    QWidget* m_parent;
};
