#include "controls/ClientControlFactory.h"

#include "controls/CColorStatic.h"
#include "controls/CGroupFrame.h"
#include "controls/CHoverButton.h"
#include "controls/CReportListCtrl.h"
#include "controls/CSliderCtrlEx.h"

QWidget* ClientControlFactory::Create(const ControlTemplate& control, QWidget* parent) {
    const QString text = QString::fromUtf8(control.text ? control.text : "");
    switch (control.kind) {
    case ControlKind::OwnerDrawButton: {
        auto* button = new CHoverButton(parent);
        button->setText(text);
        if (control.resource)
            button->LoadStripBitmap(control.resource);
        return button;
    }
    case ControlKind::ColouredLabel:
        return new CColorStatic(text, parent);
    case ControlKind::TrackBar:
        return new CSliderCtrlEx((control.flags & ControlFlag::Vertical) ? Qt::Vertical : Qt::Horizontal,
                                 parent);
    case ControlKind::GroupBox:
        return new CGroupFrame(text, parent);
    case ControlKind::ListView:
        return new CReportListCtrl(parent);
    default:
        return nullptr;
    }
}
