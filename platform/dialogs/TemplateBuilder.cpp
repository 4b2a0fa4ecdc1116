#include "dialogs/TemplateBuilder.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/PlainWindowAccessible.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <vector>

namespace {

// The kinds whose template text is their content or nothing, so that what they are for is only
// written beside them.
bool IsInput(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::TrackBar:
    case ControlKind::DateTimePicker:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::ProgressBar:
    case ControlKind::ListView:
    case ControlKind::TreeView:
    case ControlKind::TabControl:
    case ControlKind::IpAddress:
        return true;
    default:
        return false;
    }
}

bool IsLabel(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::ColouredLabel;
}

// A caption stands left of its control on the same row, or above it starting at or before its
// left edge; a value label beside the caption (the speed's "x1") does neither.
bool StandsBefore(const ControlTemplate& label, const ControlTemplate& control) {
    const bool sameRow = label.x + label.width <= control.x && label.y < control.y + control.height &&
                         control.y < label.y + label.height;
    const bool above =
        label.y + label.height <= control.y && label.x <= control.x && control.x < label.x + label.width;
    return sameRow || above;
}

} // namespace

TemplateBuilder& TemplateBuilder::SetFactory(Factory f) {
    m_factory = std::move(f);
    return *this;
}

TemplateBuilder& TemplateBuilder::SetBitmapLoader(BitmapLoader l) {
    m_bitmaps = std::move(l);
    return *this;
}

QRect TemplateBuilder::ToPixels(int x, int y, int width, int height) {
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    return QRect(left, top, ToPixelsX(x + width) - left, ToPixelsY(y + height) - top);
}

QSize TemplateBuilder::DialogSize(const DialogTemplate& tpl) {
    return QSize(ToPixelsX(tpl.width), ToPixelsY(tpl.height));
}

QString TemplateBuilder::FontFamily(const char* templateFamily) {
    const QString family = QString::fromLatin1(templateFamily ? templateFamily : "");
    // The Windows dialog faces and Arial all have Liberation Sans as their metric twin here.
    if (family.isEmpty() || family.startsWith(QLatin1String("MS ")) || family == QLatin1String("Arial"))
        return QStringLiteral("Liberation Sans");
    return family;
}

QWidget* TemplateBuilder::MakeStandard(const ControlTemplate& c, QWidget* parent) const {
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    switch (c.kind) {
    case ControlKind::Picture: {
        auto* label = new QLabel(parent);
        if (c.resource && m_bitmaps)
            label->setPixmap(m_bitmaps(c.resource));
        return label;
    }
    case ControlKind::Frame: {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::Box);
        return frame;
    }
    case ControlKind::Button:
    case ControlKind::OwnerDrawButton: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setDefault(c.flags & ControlFlag::DefaultButton);
        return button;
    }
    case ControlKind::Label:
    case ControlKind::ColouredLabel:
        return new QLabel(text, parent);
    case ControlKind::Edit: {
        if (c.flags & ControlFlag::Multiline) {
            auto* edit = new QTextEdit(parent);
            edit->setReadOnly(c.flags & ControlFlag::ReadOnly);
            edit->setPlainText(text);
            return edit;
        }
        auto* edit = new QLineEdit(text, parent);
        edit->setReadOnly(c.flags & ControlFlag::ReadOnly);
        if (c.flags & ControlFlag::Password)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case ControlKind::TrackBar:
        return new QSlider((c.flags & ControlFlag::Vertical) ? Qt::Vertical : Qt::Horizontal, parent);
    case ControlKind::DateTimePicker:
        return new QDateTimeEdit(parent);
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    case ControlKind::ListBox:
    case ControlKind::ListView:
        return new QListWidget(parent);
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::ProgressBar:
        return new QProgressBar(parent);
    case ControlKind::TreeView: {
        auto* tree = new QTreeWidget(parent);
        tree->setHeaderHidden(true);
        return tree;
    }
    case ControlKind::TabControl:
        return new QTabWidget(parent);
    case ControlKind::IpAddress:
        return new QLineEdit(text, parent);
    }
    return new QWidget(parent);
}

int TemplateBuilder::CaptionIndex(std::span<const ControlTemplate> controls, std::size_t index) {
    if (index >= controls.size() || !IsInput(controls[index].kind))
        return -1;
    for (std::size_t i = index; i-- > 0;) {
        const ControlTemplate& c = controls[i];
        if (IsLabel(c.kind) && c.text && *c.text && StandsBefore(c, controls[index]))
            return static_cast<int>(i);
    }
    return -1;
}

BuiltDialog TemplateBuilder::Build(const DialogTemplate& tpl, QWidget* parent) const {
    // Every window of both programs is built from a template before it is shown, so this is
    // early enough for a plain widget window (the main window) to read as a window.
    PlainWindowAccessible::InstallFactory();
    BuiltDialog built;
    // Ids repeat (every unaddressed label is -1), so captions are found by template position.
    std::vector<QWidget*> widgets;
    widgets.reserve(tpl.controls.size());
    QFont font(FontFamily(tpl.fontFamily));
    font.setPointSize(tpl.fontPoints > 0 ? tpl.fontPoints : 8);
    for (const ControlTemplate& c : tpl.controls) {
        QWidget* w = m_factory ? m_factory(c, parent) : nullptr;
        if (!w)
            w = MakeStandard(c, parent);
        w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
        w->setProperty("controlId", c.id);
        w->setFont(font);
        QRect r = ToPixels(c.x, c.y, c.width, c.height);
        if (auto* label = qobject_cast<QLabel*>(w);
            label && c.kind == ControlKind::Picture && !label->pixmap().isNull())
            r.setSize(label->pixmap().deviceIndependentSize().toSize());
        w->setGeometry(r);
        w->setEnabled(!(c.flags & ControlFlag::Disabled));
        w->setVisible(!(c.flags & ControlFlag::Hidden));
        built.Add(c.id, w);
        widgets.push_back(w);
    }
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const ControlTemplate& c = tpl.controls[i];
        if (c.accessibleName) {
            widgets[i]->setAccessibleName(QString::fromUtf8(c.accessibleName));
            continue;
        }
        const int caption = CaptionIndex(tpl.controls, i);
        if (caption < 0)
            continue;
        widgets[i]->setAccessibleName(
            AccessibleNames::FromCaption(QString::fromUtf8(tpl.controls[caption].text)));
        // The buddy is what AT-SPI reports as the control's label, and what a mnemonic in the
        // caption would focus.
        if (auto* label = qobject_cast<QLabel*>(widgets[caption]))
            label->setBuddy(widgets[i]);
    }
    return built;
}
