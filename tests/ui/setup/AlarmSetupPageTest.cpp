// The "Event/Sensor" page over a record of each family: what the operator did not touch goes back
// byte for byte, values no item shows included; what the operator chose is written in its field.
#include "SetupTemplates.h"
#include "controls/CCheckComboBox.h"
#include "setup/CAlarmSetupPage.h"
#include "setup/CSetupRecord.h"
#include "ubo/protocol/SetupLayout.h"
#include "ubo/recorder/RecorderConfig.h"
#include "ubo/recorder/SetupStore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace proto = ubo::proto;

struct Family {
    int model;
    std::uint32_t version;
};
const Family kFamilies[] = {{13, 13}, {17, 17}, {5, 5}};

Bytes RecorderRecord(int model) {
    ubo::recorder::RecorderConfig cfg;
    cfg.model = model;
    return ubo::recorder::makeSetupRecord(cfg);
}

void Put(Bytes& b, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

const proto::SetupLayout& LayoutOf(const Family& f) {
    return proto::setupLayout(proto::setupKindForModel(f.model));
}

// The offsets where two records differ, for a failure message; empty when they are the same.
std::string Differences(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string out;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            out +=
                " " + std::to_string(i) + ": " + std::to_string(a[i]) + " not " + std::to_string(b[i]) + ";";
    return out;
}

// Picks an item with the keyboard, as an operator tabbing through the page would.
void Choose(QComboBox* box, int index) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), index);
}

class AlarmSetupPageTest : public ::testing::Test {
protected:
    // The page shows `bytes`; the operator's edits run; Save packs what the page wrote back.
    template <class Edit> Bytes SaveAfter(const Family& f, const Bytes& bytes, Edit edit) {
        CSetupRecord record(f.version);
        EXPECT_TRUE(record.Adopt(bytes));
        CAlarmSetupPage page(nullptr);
        page.show();
        page.Refresh(record);
        edit(page);
        page.SaveToRecord(record);
        record.Pack();
        return Bytes(record.Bytes().begin(), record.Bytes().end());
    }
    template <class Edit>
    void ExpectSaved(const Family& f, const Bytes& bytes, Edit edit, const Bytes& expected) {
        EXPECT_EQ(Differences(SaveAfter(f, bytes, edit), expected), "");
    }
};

TEST_F(AlarmSetupPageTest, AnUntouchedPageWritesBackEveryByteAsItCame) {
    std::mt19937 random(115);
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.model);
        // Noise gives every field values no item shows: durations, operation bytes, relay numbers
        // other than 0 and 1, negative polling hours.
        Bytes noise(LayoutOf(f).size);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(random());
        for (const Bytes& before : {RecorderRecord(f.model), noise})
            ExpectSaved(
                f, before, [](CAlarmSetupPage&) {}, before);
    }
}

TEST_F(AlarmSetupPageTest, AValueNoItemShowsStaysUntilTheOperatorChoosesAnItem) {
    const struct {
        const char* what;
        int combo;
        std::size_t (*offset)(const proto::SetupLayout&);
        int width;
        std::uint32_t stored;
        int chosen;
        std::uint32_t written;
    } kCases[] = {
        {"alarm out duration of 25 s", IDC_ALARM_OUT_DURATION, [](const auto& l) { return l.relays; }, 4, 25,
         8, 120},
        {"buzzer duration of 25 s", IDC_BUZZER_DURATION, [](const auto& l) { return l.buzzer; }, 4, 25, 0, 0},
        {"alarm input 1 operation 7", IDC_ALARM_OPERATION_FIRST,
         [](const auto& l) { return l.alarmInputs + (l.qrx ? 6 : 0); }, 1, 7, 0, 0},
        {"alarm out mode 9", IDC_ALARM_OUT_MODE, [](const auto& l) { return l.relays + 5; }, 1, 9, 1, 1},
        {"smart alarm 3", IDC_HDD_SMART_ALARM, [](const auto& l) { return l.diskBlock + 20; }, 4, 3, 1, 1},
        {"e-mail notification 255", IDC_MAIL_NOTIFY, [](const auto& l) { return l.mailOn; }, 1, 255, 1, 1},
    };
    for (const Family& f : kFamilies)
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + ", model " + std::to_string(f.model));
            const std::size_t at = c.offset(LayoutOf(f));
            Bytes before = RecorderRecord(f.model);
            Put(before, at, c.stored, c.width);
            // Another control changed on the page leaves it alone ...
            Bytes expected = before;
            Put(expected, LayoutOf(f).diskBlock, 48, 4);
            ExpectSaved(
                f, before,
                [&](CAlarmSetupPage& page) {
                    EXPECT_EQ(page.Get<QComboBox>(c.combo)->currentIndex(), -1);
                    EXPECT_TRUE(page.Get<QComboBox>(c.combo)->currentText().isEmpty());
                    QLineEdit* polling = page.Get<QLineEdit>(IDC_HDD_POLLING);
                    polling->selectAll();
                    QTest::keyClicks(polling, QStringLiteral("48"));
                },
                expected);
            // ... choosing an item writes the item's value.
            expected = before;
            Put(expected, at, c.written, c.width);
            ExpectSaved(
                f, before, [&](CAlarmSetupPage& page) { Choose(page.Get<QComboBox>(c.combo), c.chosen); },
                expected);
        }
}

TEST_F(AlarmSetupPageTest, AnItemKeepsItsFieldsOwnValueUntilTheOperatorClearsIt) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.model);
        const proto::SetupLayout& l = LayoutOf(f);
        // Camera 2's relay on video loss holds 0x55, a value only the recorder knows the meaning of.
        const std::size_t odd = l.camera(1) + (l.qrx ? 0 : 19);
        const int width = l.qrx ? 4 : 1;
        Bytes before = RecorderRecord(f.model);
        Put(before, odd, 0x55, width);
        Put(before, l.camera(2) + (l.qrx ? 0 : 19), 0, width);
        // Toggled twice it is as it was; camera 3's cleared item checked writes 1.
        Bytes expected = before;
        Put(expected, l.camera(2) + (l.qrx ? 0 : 19), 1, width);
        ExpectSaved(
            f, before,
            [](CAlarmSetupPage& page) {
                CCheckComboBox* list = page.CheckList(IDC_ALARM_OUT_VLOSS);
                EXPECT_TRUE(list->IsChecked(1));
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Space);
                QTest::keyClick(list, Qt::Key_Space);
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Space);
            },
            expected);
        // Cleared, it writes 0.
        expected = before;
        Put(expected, odd, 0, width);
        ExpectSaved(
            f, before,
            [](CAlarmSetupPage& page) {
                CCheckComboBox* list = page.CheckList(IDC_ALARM_OUT_VLOSS);
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Space);
            },
            expected);
    }
}

} // namespace
