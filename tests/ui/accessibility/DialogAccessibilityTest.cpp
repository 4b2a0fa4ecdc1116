// The client's dialogs as a screen reader reads them, and the rule by which the template builder
// names what it builds: inputs by their captions, the rest by their own text or the template.
#include "AccessibleTree.h"
#include "app/CAboutDlg.h"
#include "app/CDialogLoginProgress.h"
#include "app/CDialogSplash.h"
#include "app/SharedState.h"
#include "backup/CBackupProgressDialog.h"
#include "backup/CChooseDirDlg.h"
#include "backup/CDialogLiveSaving.h"
#include "backup/CDlgBackup.h"
#include "connection/CConnectionDlg.h"
#include "connection/ServerListFile.h"
#include "dialogs/AccessibleNames.h"
#include "dialogs/TemplateBuilder.h"
#include "logs/CDlgLogViewer.h"
#include "settings/LocalSettings.h"
#include "setup/CAlarmSetupPage.h"
#include "setup/CAudioSetupPage.h"
#include "setup/CCameraSetupPage.h"
#include "setup/CDialogRecordSettings.h"
#include "setup/CDialogSetup.h"
#include "setup/CDialogUser.h"
#include "setup/CDlgPTZInfo.h"
#include "setup/CRecordProperties.h"
#include "setup/CSetupRecord.h"
#include "setup/CSystemSetupPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using K = ControlKind;

class DialogAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override { AccessibleTree::Activate(); }

    RecorderSlots others;
    RecorderEntry entry = NewRecorderEntry();
    LocalSettings settings = DefaultLocalSettings();
    SharedState setupState;
    CSetupRecord setupRecord{5};
};

TEST_F(DialogAccessibilityTest, EachDialogReadsItsTitleAndEveryControlInIt) {
    const struct {
        const char* title;
        std::function<std::unique_ptr<CSkinDialog>()> make;
    } kDialogs[] = {
        {"Connection", [this] { return std::make_unique<CConnectionDlg>(entry, others, 0); }},
        {"Connecting", [] { return std::make_unique<CDialogLoginProgress>(); }},
        {"About Ubo Remote Version 2.0", [] { return std::make_unique<CAboutDlg>(); }},
        {"Ubo Remote", [] { return std::make_unique<CDialogSplash>(); }},
        {"Backup", [] { return std::make_unique<CDlgBackup>(); }},
        {"Backup Progress",
         [] { return std::make_unique<CBackupProgressDialog>(nullptr, nullptr, nullptr); }},
        {"Live Backup", [] { return std::make_unique<CDialogLiveSaving>(nullptr, LiveSavingLink{}); }},
        {"Directory", [this] { return std::make_unique<CChooseDirDlg>(nullptr, settings); }},
        {"Log Viewer", [] { return std::make_unique<CDlgLogViewer>(nullptr, LogViewerHooks{}); }},
        {"Remote Setup",
         [this] {
             std::unique_ptr<CSkinDialog> d = std::make_unique<CDialogSetup>(setupState, nullptr);
             static_cast<CDialogSetup*>(d.get())->Refresh(setupRecord, 0);
             return d;
         }},
        {"Camera",
         [this] {
             std::unique_ptr<CSkinDialog> d = std::make_unique<CCameraSetupPage>(setupState, nullptr);
             static_cast<CCameraSetupPage*>(d.get())->Refresh(setupRecord, 0);
             return d;
         }},
        {"Audio",
         [this] {
             std::unique_ptr<CSkinDialog> d = std::make_unique<CAudioSetupPage>(nullptr);
             static_cast<CAudioSetupPage*>(d.get())->Refresh(setupRecord);
             return d;
         }},
        {"Record",
         [this] {
             std::unique_ptr<CSkinDialog> d = std::make_unique<CDialogRecordSettings>(nullptr);
             static_cast<CDialogRecordSettings*>(d.get())->Refresh(setupRecord);
             return d;
         }},
        {"Event/Sensor",
         [this] {
             std::unique_ptr<CSkinDialog> d = std::make_unique<CAlarmSetupPage>(nullptr);
             static_cast<CAlarmSetupPage*>(d.get())->Refresh(setupRecord);
             return d;
         }},
        {"PTZ Properties", [this] { return std::make_unique<CDlgPTZInfo>(setupRecord, 0); }},
        {"System",
         [this] {
             std::unique_ptr<CSkinDialog> d = std::make_unique<CSystemSetupPage>(setupState, nullptr);
             static_cast<CSystemSetupPage*>(d.get())->Refresh(setupRecord, 0);
             return d;
         }},
        {"User Account",
         [this] {
             auto d = std::make_unique<CDialogUser>(setupRecord);
             d->Prepare(setupRecord.User(0), false);
             return std::unique_ptr<CSkinDialog>(std::move(d));
         }},
        {"Recording Properties",
         [this] {
             return std::make_unique<CRecordProperties>(setupRecord,
                                                        std::vector<std::pair<int, int>>{{1, 14}}, false);
         }},
    };
    for (const auto& d : kDialogs) {
        std::unique_ptr<CSkinDialog> dialog = d.make();
        dialog->show();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog.get());
        EXPECT_EQ(window->role(), QAccessible::Dialog) << d.title;
        EXPECT_EQ(window->text(QAccessible::Name), QString::fromUtf8(d.title));
        const QStringList faults = AccessibleTree::Unreadable(dialog.get());
        EXPECT_TRUE(faults.isEmpty()) << d.title << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
        if (auto* splash = qobject_cast<CDialogSplash*>(dialog.get()))
            splash->AllowClose();
    }
}

TEST_F(DialogAccessibilityTest, ConnectionFieldsAreNamedAndLabelledByTheirCaptions) {
    CConnectionDlg dialog(entry, others, 0);
    dialog.show();
    const std::pair<ConnectionField, const char*> kFields[] = {{ConnectionField::Name, "Name"},
                                                               {ConnectionField::Address, "IP Address"},
                                                               {ConnectionField::UserName, "User Name"},
                                                               {ConnectionField::Password, "Password"},
                                                               {ConnectionField::Port, "Port"}};
    for (const auto& [field, caption] : kFields) {
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(dialog.FieldEdit(field));
        EXPECT_EQ(edit->role(), QAccessible::EditableText) << caption;
        EXPECT_EQ(edit->text(QAccessible::Name), QString::fromUtf8(caption));
        const auto labels = edit->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << caption;
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), QString::fromUtf8(caption));
    }
}

TEST(TemplateCaptions, AnInputTakesTheNearestLabelBeforeItOnItsRowOrAboveItsLeftEdge) {
    struct Case {
        const char* what;
        std::vector<ControlTemplate> controls;
        std::size_t asked;
        int caption;
    };
    const Case kCases[] = {
        {"label left on the row",
         {{-1, K::Label, "Name", 12, 14, 46, 9}, {1, K::Edit, "", 62, 12, 115, 13}},
         1,
         0},
        {"label above over the left edge",
         {{-1, K::Label, "Search Time", 472, 5, 98, 9}, {1, K::DateTimePicker, "", 472, 15, 98, 14}},
         1,
         0},
        {"a value label beside the caption is passed over",
         {{-1, K::ColouredLabel, "  Speed", 392, 5, 50, 9},
          {-1, K::ColouredLabel, "x1", 442, 5, 24, 9},
          {1, K::TrackBar, "", 392, 15, 74, 14}},
         2,
         0},
        {"the nearest of two captions",
         {{-1, K::Label, "Name", 12, 14, 46, 9},
          {1, K::Edit, "", 62, 12, 115, 13},
          {-1, K::Label, "User Name", 12, 54, 46, 9},
          {2, K::Edit, "", 62, 52, 115, 13}},
         3,
         2},
        {"a label on another row is no caption",
         {{-1, K::Label, "Name", 12, 14, 46, 9}, {1, K::Edit, "", 62, 52, 115, 13}},
         1,
         -1},
        {"a label after the input is no caption",
         {{1, K::ProgressBar, "", 174, 218, 203, 9}, {-1, K::Label, "Starting", 7, 219, 158, 8}},
         0,
         -1},
        {"an empty label is no caption",
         {{-1, K::Label, "", 12, 14, 46, 9}, {1, K::Edit, "", 62, 12, 115, 13}},
         1,
         -1},
        {"a picture is no caption",
         {{-1, K::Picture, "", 0, 0, 50, 9}, {1, K::Edit, "", 0, 12, 50, 13}},
         1,
         -1},
        {"a button reads its own text",
         {{-1, K::Label, "Name", 12, 14, 46, 9}, {1, K::Button, "OK", 62, 12, 50, 14}},
         1,
         -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(TemplateBuilder::CaptionIndex(c.controls, c.asked), c.caption) << c.what;
}

TEST(TemplateCaptions, BuildNamesTheInputsAndTheirBuddiesAndKeepsTheTemplatesNames) {
    AccessibleTree::Activate();
    constexpr ControlTemplate kControls[] = {
        {10, K::ColouredLabel, "  Speed", 392, 5, 50, 9},
        {11, K::ColouredLabel, "x1", 442, 5, 24, 9},
        {12, K::TrackBar, "", 392, 15, 74, 14},
        {20, K::Label, "User &Name:", 12, 34, 46, 9},
        {21, K::Edit, "ADMIN", 62, 32, 115, 13},
        {30, K::Label, "Log", 12, 54, 46, 9},
        {31, K::Edit, "", 62, 52, 115, 13, 0, 0, "Burn log"},
        {40, K::Picture, "", 0, 70, 50, 20, 0, 0, "Logo"},
        {50, K::Button, "&OK", 62, 100, 50, 14},
    };
    const DialogTemplate tpl{1, "Test", 200, 120, "MS Shell Dlg", 8, kControls};
    QWidget parent;
    const BuiltDialog built = TemplateBuilder().Build(tpl, &parent);
    const struct {
        int id;
        const char* name;
        int buddyOf; // the label whose buddy the control is, 0 for none
    } kCases[] = {
        {12, "Speed", 10}, {21, "User Name", 20}, {31, "Burn log", 0}, {40, "Logo", 0}, {50, "OK", 0},
    };
    for (const auto& c : kCases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(built.Control(c.id));
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.id;
        if (c.buddyOf) {
            EXPECT_EQ(built.Get<QLabel>(c.buddyOf)->buddy(), built.Control(c.id)) << c.id;
        }
    }
    EXPECT_EQ(built.Get<QLabel>(11)->buddy(), nullptr) << "the value label captions nothing";
    EXPECT_EQ(built.Get<QLabel>(30)->buddy(), nullptr) << "a named control takes no caption";
}

TEST(AccessibleNames, MnemonicsLayoutSpacesAndColonsAreNotRead) {
    const struct {
        const char* text;
        const char* stripped;
        const char* caption;
    } kCases[] = {
        {"&Live Mode", "Live Mode", "Live Mode"},
        {"S&etup Mode", "Setup Mode", "Setup Mode"},
        {"Backup && Restore", "Backup & Restore", "Backup & Restore"},
        {"  Speed", "  Speed", "Speed"},
        {"User &Name:", "User Name:", "User Name"},
        {"Trailing&", "Trailing", "Trailing"},
        {"", "", ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(AccessibleNames::StripMnemonic(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped))
            << c.text;
        EXPECT_EQ(AccessibleNames::FromCaption(QString::fromUtf8(c.text)), QString::fromUtf8(c.caption))
            << c.text;
    }
}

} // namespace
