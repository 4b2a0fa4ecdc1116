#pragma once

#include "dialogs/DialogTemplate.h"

#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <functional>
#include <span>

// The widgets built from one template, by control id.
class BuiltDialog {
public:
    QWidget* Control(int id) const { return m_controls.value(id); }
    template <class T> T* Get(int id) const { return qobject_cast<T*>(m_controls.value(id)); }
    void Add(int id, QWidget* w) { m_controls.insert(id, w); }
    const QHash<int, QWidget*>& All() const { return m_controls; }

private:
    QHash<int, QWidget*> m_controls;
};

class TemplateBuilder {
public:
    // Makes the program's own widget for a control, or returns nullptr to let the builder make
    // the standard one.
    using Factory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;
    using BitmapLoader = std::function<QPixmap(int id)>;

    TemplateBuilder& SetFactory(Factory f);
    TemplateBuilder& SetBitmapLoader(BitmapLoader l);

    // Creates every control of the template as a child of parent, in template order (which is
    // also the tab order), at its pixel rectangle, and names it for screen readers: a control
    // takes the template's accessible name when it has one; otherwise an input control (edit,
    // slider, picker, list, progress bar...) takes the text of its caption label, which also
    // becomes its buddy. Buttons, boxes and labels read their own text.
    BuiltDialog Build(const DialogTemplate& tpl, QWidget* parent) const;

    // The caption label of the control at `index`: the nearest label before it in template order
    // that stands before it on its row, or above it over its left edge. -1 when there is none, and
    // for controls that are not inputs (buttons, boxes and labels carry their own text).
    static int CaptionIndex(std::span<const ControlTemplate> controls, std::size_t index);

    // Dialog units to pixels: 1.5 px across and 1.625 px down, rounded half up as the system
    // does; a width is the distance between the rounded edges so neighbours never overlap.
    static int ToPixelsX(int dlu) { return (dlu * 3 + 1) / 2; }
    static int ToPixelsY(int dlu) { return (dlu * 13 + 4) / 8; }
    static QRect ToPixels(int x, int y, int width, int height);
    static QSize DialogSize(const DialogTemplate& tpl);

    // The family the system's dialog and "Arial" fonts map to here.
    static QString FontFamily(const char* templateFamily);

private:
    QWidget* MakeStandard(const ControlTemplate& c, QWidget* parent) const;

    Factory m_factory;
    BitmapLoader m_bitmaps;
};
