// The local settings page's Save and the server list's New connection and Edit, when the disk is
// full or the Configuration folder is gone: a message says the file was not written, the file
// written before stays as it was with everything it needs (the passwords of the recorders it names
// stay in the keyring), the program goes on, and the next save once the fault is gone is whole.
#include "BackupWindowFixture.h"
#include "SettingsTemplates.h"
#include "StorageFaults.h"
#include "app/FixedText.h"
#include "connection/CConnectionDlg.h"
#include "connection/CConnectionTabCtrl.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServerList.h"
#include "connection/CTreeCtrlEx.h"
#include "controls/TopLevelWindows.h"
#include "settings/CGlobalSetupPage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

constexpr StorageFaultCase kFileFaults[] = {
    {"disk full", StorageFault::DiskFull},
    {"folder renamed", StorageFault::FolderRenamed},
};

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileSaveFaultTest : public BackupWindowFixture {
protected:
    QString Configuration() const { return ProgramFolder::Configuration(); }
    CGlobalSetupPage* Page() const { return dialog->SettingsPage(); }
    void ClickOnPage(int id) {
        QTest::mouseClick(Page()->Get<QAbstractButton>(id), Qt::LeftButton);
        Pump(100);
    }

    // Right-clicks the tree item and chooses the menu entry; then, when the Connection dialog
    // opens, types the name (and the address, when given) and presses OK.
    void ChooseFromTreeMenu(QTreeWidgetItem* item, const QString& entry, const QString& name,
                            const QString& address = QString()) {
        CTreeCtrlEx* tree = dialog->ConnectionTabs()->ServerPage()->Tree();
        bool chosen = false, filled = false;
        QTimer operatorHand;
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !chosen) {
                for (QAction* action : menu->actions())
                    if (action->text() == entry && action->isEnabled()) {
                        chosen = true;
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
            }
            auto* connection =
                qobject_cast<CConnectionDlg*>(FindTopLevelWindow(QStringLiteral("Connection")));
            if (!connection || filled)
                return;
            filled = true;
            QLineEdit* nameEdit = connection->FieldEdit(ConnectionField::Name);
            nameEdit->selectAll();
            QTest::keyClicks(nameEdit, name);
            if (!address.isEmpty()) {
                QLineEdit* addressEdit = connection->FieldEdit(ConnectionField::Address);
                addressEdit->selectAll();
                QTest::keyClicks(addressEdit, address);
            }
            QTest::mouseClick(connection->Get<QAbstractButton>(IDOK), Qt::LeftButton);
        });
        operatorHand.start(20);
        const QPoint at = tree->visualItemRect(item).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &click);
        operatorHand.stop();
        EXPECT_TRUE(chosen) << "no menu entry " << Std(entry);
        EXPECT_TRUE(filled) << "no Connection dialog";
    }
    QString NameIn(int slot) const {
        const RecorderEntry* e = state.recorders[slot].load();
        return e ? Field(e->name) : QString();
    }

    // The recorders a start with this file and the keyring finds: name and password by slot.
    std::vector<std::pair<std::string, std::string>> ListIn(const QString& file) {
        RecorderSlots entries;
        const ServerListLoad load = LoadServerList(file, ServerRecordFormat::Current, entries, &keyring);
        std::vector<std::pair<std::string, std::string>> found;
        for (int i = 0; i < load.count; ++i)
            found.emplace_back(Std(Field(entries[i]->name)), Std(Field(entries[i]->password)));
        return found;
    }
};

TEST_F(FileSaveFaultTest, SettingsThatCannotBeSavedAreSaidSoAndTheEarlierFileStays) {
    StartWindow(output);
    const QString path = LocalSettingsPath(Configuration());
    for (const StorageFaultCase& c : kFileFaults) {
        SCOPED_TRACE(c.what);
        shown.clear();
        const QByteArray before = Bytes(path);
        ASSERT_FALSE(before.isEmpty());
        Button(IDC_SETUP)->click();
        ASSERT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::LocalSetup && Page()->isVisible(); }));
        ClickOnPage(IDC_OSD_NAME);
        const bool osdName = Page()->Get<QAbstractButton>(IDC_OSD_NAME)->isChecked();
        FolderFault fault(c.fault, Configuration(), 16);
        ASSERT_TRUE(fault.Inflict());
        ClickOnPage(IDC_SETTINGS_SAVE);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], QStringLiteral("The settings could not be written to %1. They apply until the "
                                           "program ends.")
                                .arg(QDir::toNativeSeparators(path)));
        const QString kept = fault.KeptPath(path);
        EXPECT_EQ(Bytes(kept), before);
        EXPECT_FALSE(QFile::exists(kept + QStringLiteral(".tmp")));
        fault.Heal();
        // The window goes on with the settings, as it said.
        ASSERT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::Idle; }));
        EXPECT_EQ(state.osdName.load() != 0, osdName);
        EXPECT_EQ(Bytes(path), before);
    }

    // With room again, Save writes the file.
    shown.clear();
    Button(IDC_SETUP)->click();
    ASSERT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::LocalSetup && Page()->isVisible(); }));
    ClickOnPage(IDC_OSD_DATE);
    const bool osdDate = Page()->Get<QAbstractButton>(IDC_OSD_DATE)->isChecked();
    ClickOnPage(IDC_SETTINGS_SAVE);
    EXPECT_TRUE(shown.empty()) << Std(shown.front());
    const LocalSettingsLoad saved = LoadLocalSettings(path);
    EXPECT_FALSE(saved.rewritten);
    EXPECT_EQ(saved.settings.osdDate != 0, osdDate);
}

TEST_F(FileSaveFaultTest, ServerListChangesThatCannotBeSavedAreSaidSoAndLoseNoPassword) {
    StartWindow(output);
    const QString path = ServerListPath(Configuration());
    CDialogConnectionControl* panel = dialog->ConnectionTabs()->ServerPage();
    ASSERT_EQ(NameIn(0), QStringLiteral("Loopback"));
    int added = 0;
    for (const StorageFaultCase& c : kFileFaults) {
        SCOPED_TRACE(c.what);
        shown.clear();
        const QByteArray before = Bytes(path);
        const auto listBefore = ListIn(path);
        ASSERT_FALSE(listBefore.empty());
        EXPECT_EQ(listBefore[0].second, "1234");
        // Room for the records there were, not for one more.
        FolderFault fault(c.fault, Configuration(), rlim_t(before.size()) + 1);
        ASSERT_TRUE(fault.Inflict());

        const QString newName = QStringLiteral("Added %1").arg(++added);
        ChooseFromTreeMenu(panel->Root(), QStringLiteral("New connection"), newName,
                           QStringLiteral("127.0.0.%1").arg(10 + added));
        const QString editedName = QStringLiteral("Edited %1").arg(added);
        ChooseFromTreeMenu(panel->ItemOfSlot(0), QStringLiteral("Edit"), editedName);

        const QString failed = QStringLiteral("The server list could not be saved to %1.").arg(path);
        EXPECT_EQ(shown, (std::vector<QString>{failed, failed}));
        // The window goes on with the changes.
        EXPECT_EQ(NameIn(0), editedName);
        EXPECT_EQ(NameIn(added), newName);
        EXPECT_EQ(panel->ItemOfSlot(0)->text(0), editedName);
        // The file as it was, and a start from it finds every password.
        const QString kept = fault.KeptPath(path);
        EXPECT_EQ(Bytes(kept), before);
        EXPECT_FALSE(QFile::exists(kept + QStringLiteral(".tmp")));
        EXPECT_EQ(ListIn(kept), listBefore);

        // Once the fault is gone, the next change saves the whole list.
        fault.Heal();
        shown.clear();
        ChooseFromTreeMenu(panel->ItemOfSlot(0), QStringLiteral("Edit"), editedName);
        EXPECT_TRUE(shown.empty()) << Std(shown.front());
        const auto listAfter = ListIn(path);
        ASSERT_EQ(listAfter.size(), std::size_t(added) + 1);
        EXPECT_EQ(listAfter[0], std::make_pair(Std(editedName), std::string("1234")));
        EXPECT_EQ(listAfter[std::size_t(added)].first, Std(newName));
        // The name the file no longer holds keeps no password.
        EXPECT_FALSE(keyring.secrets.contains(QString::fromStdString(listBefore[0].first) +
                                              QStringLiteral("@127.0.0.1")));
    }
}

} // namespace
