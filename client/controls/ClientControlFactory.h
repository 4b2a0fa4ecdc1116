#pragma once

#include "dialogs/DialogTemplate.h"

class QWidget;

// The program's own controls for the template kinds that have one: picture buttons become hover
// buttons (with their strip when the template names one), coloured labels CColorStatic, track bars
// CSliderCtrlEx, group boxes CGroupFrame and list views CReportListCtrl. nullptr for every other
// kind, which the template builder then makes itself. Hand it to TemplateBuilder::SetFactory.
namespace ClientControlFactory {
QWidget* Create(const ControlTemplate& control, QWidget* parent);
}
