#include "connection/CServerListPanel.h"

#include "app/FixedText.h"
#include "connection/CServerList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CServerListPanel::CServerListPanel(CServerList& list, QWidget* parent)
    : QWidget(parent), m_serverList(list), m_list(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* title = new QLabel(QStringLiteral("Server List"), this);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
    const struct {
        const char* text;
        const char* name;
    } kButtons[] = {{"Connect", "connectServer"},
                    {"Disconnect", "disconnectServer"},
                    {"Add", "addServer"},
                    {"Edit", "editServer"},
                    {"Delete", "deleteServer"}};
    QPushButton* made[5];
    QHBoxLayout* rows[2] = {new QHBoxLayout, new QHBoxLayout};
    for (int i = 0; i < 5; ++i) {
        made[i] = new QPushButton(QString::fromLatin1(kButtons[i].text), this);
        made[i]->setObjectName(QString::fromLatin1(kButtons[i].name));
        made[i]->setAutoDefault(false);
        rows[i < 2 ? 0 : 1]->addWidget(made[i]);
    }
    layout->addLayout(rows[0]);
    layout->addLayout(rows[1]);

    connect(made[0], &QPushButton::clicked, this, [this] { emit connectRequested(SelectedSlot()); });
    connect(made[1], &QPushButton::clicked, this, [this] { emit disconnectRequested(SelectedSlot()); });
    connect(made[2], &QPushButton::clicked, this, [this] { SelectSlot(m_serverList.AddServer()); });
    connect(made[3], &QPushButton::clicked, this, [this] { m_serverList.EditServer(SelectedSlot()); });
    connect(made[4], &QPushButton::clicked, this, [this] { m_serverList.DeleteServer(SelectedSlot()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { emit connectRequested(SelectedSlot()); });
}

void CServerListPanel::Refresh() {
    const int selected = SelectedSlot();
    m_list->clear();
    for (int slot = 0; slot < 16; ++slot) {
        if (const RecorderEntry* e = m_serverList.Entry(slot)) {
            auto* item = new QListWidgetItem(
                e->connected ? QStringLiteral("%1  (connected)").arg(Field(e->name)) : Field(e->name),
                m_list);
            item->setData(Qt::UserRole, slot);
            item->setToolTip(QStringLiteral("%1:%2").arg(Field(e->address), Field(e->port)));
        }
    }
    SelectSlot(selected);
}

int CServerListPanel::SelectedSlot() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CServerListPanel::SelectSlot(int slot) {
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == slot)
            m_list->setCurrentRow(row);
}
