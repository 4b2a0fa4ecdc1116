#include "ClientArtwork.h"
#include "controls/CColorStatic.h"
#include "controls/CHoverButton.h"
#include "controls/CReportListCtrl.h"
#include "controls/CSkinButton.h"
#include "controls/CSkinDialog.h"
#include "controls/CSliderCtrlEx.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using K = ControlKind;
constexpr ControlTemplate kControls[] = {
    {1, K::Button, "OK", 10, 10, 50, 14, ControlFlag::DefaultButton},
    {2, K::Button, "Cancel", 70, 10, 50, 14, ControlFlag::Disabled},
    {3, K::Edit, "", 10, 30, 60, 12},
    {4, K::ColouredLabel, "Speed", 10, 50, 40, 8},
    {5, K::OwnerDrawButton, "Next", 80, 50, 24, 22, 0, IDB_STRIP_MONTH_NEXT},
    {6, K::ListView, "", 10, 80, 120, 40},
    {7, K::TrackBar, "", 10, 125, 80, 12},
};
constexpr DialogTemplate kTemplate = {900, "Skinned", 160, 150, "MS Shell Dlg", 8, kControls};

class CountingDialog : public CSkinDialog {
public:
    CountingDialog() : CSkinDialog(kTemplate) {}
    int initialised = 0;

protected:
    bool OnInitDialog() override {
        ++initialised;
        return Control(1) != nullptr; // the controls exist by now
    }
};

QColor PixelOf(QWidget* w, QPoint p) {
    return w->grab().toImage().pixelColor(p);
}

TEST(SkinDialog, BuildsItsOwnControlsOnceAndInitialisesAfterThem) {
    CountingDialog dialog;
    EXPECT_EQ(dialog.Control(1), nullptr) << "nothing is built before Create";
    EXPECT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.Create());
    dialog.show();
    EXPECT_EQ(dialog.initialised, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Skinned"));
    EXPECT_EQ(dialog.size(), TemplateBuilder::DialogSize(kTemplate));

    EXPECT_NE(dialog.Get<CSkinButton>(1), nullptr);
    EXPECT_NE(dialog.Get<QLineEdit>(3), nullptr);
    EXPECT_NE(dialog.Get<CColorStatic>(4), nullptr);
    EXPECT_NE(dialog.Get<CReportListCtrl>(6), nullptr);
    EXPECT_NE(dialog.Get<CSliderCtrlEx>(7), nullptr);
    auto* next = dialog.Get<CHoverButton>(5);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->size(), QSize(20, 18)) << "a picture button keeps one frame of its strip";
    EXPECT_TRUE(dialog.Get<CSkinButton>(1)->isDefault());
}

TEST(SkinDialog, GreyBackgroundAndEditBoxesKeepTheirOwnColours) {
    CountingDialog dialog;
    dialog.show();
    EXPECT_EQ(PixelOf(&dialog, QPoint(2, 2)), QColor(192, 192, 192));
    EXPECT_NE(dialog.Control(3)->palette().color(QPalette::Base), QColor(192, 192, 192));
}

TEST(SkinDialog, ShowingIsRefusedWhenInitialisationFails) {
    class Failing : public CSkinDialog {
    public:
        Failing() : CSkinDialog(kTemplate) {}

    protected:
        bool OnInitDialog() override { return false; }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
}

TEST(SkinButton, RaisedAtRestSunkenWhilePressedAndWhiteTextWhenDisabled) {
    CountingDialog dialog;
    dialog.show();
    auto* ok = dialog.Get<CSkinButton>(1);
    EXPECT_EQ(PixelOf(ok, QPoint(0, 0)), QColor(Qt::white));
    EXPECT_EQ(PixelOf(ok, QPoint(ok->width() - 1, ok->height() - 1)), QColor(Qt::black));
    EXPECT_EQ(PixelOf(ok, QPoint(1, 1)), QColor(Qt::white)) << "raised";
    ok->setDown(true);
    EXPECT_EQ(PixelOf(ok, QPoint(1, 1)), QColor(0x80, 0x80, 0x80)) << "sunken";
    ok->setDown(false);

    // The caption is dark on an enabled button and light on a disabled one.
    const auto countIn = [](QWidget* w, bool dark) {
        const QImage image = w->grab().toImage();
        int count = 0;
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x) {
                const int level = qGray(image.pixel(x, y));
                count += dark ? level < 100 : level > 230;
            }
        return count;
    };
    EXPECT_GT(countIn(ok, true), 5);
    EXPECT_EQ(countIn(ok, false), 0);
    EXPECT_GT(countIn(dialog.Get<CSkinButton>(2), false), 5);
    EXPECT_EQ(countIn(dialog.Get<CSkinButton>(2), true), 0);
}

TEST(ColourControls, BackgroundIsTheColourSet) {
    CountingDialog dialog;
    dialog.show();
    auto* label = dialog.Get<CColorStatic>(4);
    auto* slider = dialog.Get<CSliderCtrlEx>(7);
    const QColor dark(83, 88, 94);
    label->SetBkColor(dark);
    slider->SetBkColor(dark);
    EXPECT_EQ(label->BkColor(), dark);
    EXPECT_EQ(PixelOf(label, QPoint(label->width() - 1, 0)), dark);
    EXPECT_EQ(PixelOf(slider, QPoint(0, 0)), dark);
    label->SetTextColor(Qt::white);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
}

} // namespace
