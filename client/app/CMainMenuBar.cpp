#include "app/CMainMenuBar.h"

#include "dialogs/AccessibleNames.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

namespace {
constexpr int kTitleX = 844;
constexpr int kTitleY = 1;
constexpr int kTitlePixels = 15;

// Qt names a popup by its window title, which menus never get; screen readers announce an opening
// popup by its name.
void NameMenu(QMenu* menu, const QString& text) {
    menu->setAccessibleName(AccessibleNames::StripMnemonic(text));
}

QAction* FindAction(const QList<QAction*>& actions, int id) {
    for (QAction* a : actions) {
        if (a->data().toInt() == id && id != 0)
            return a;
        if (a->menu())
            if (QAction* found = FindAction(a->menu()->actions(), id))
                return found;
    }
    return nullptr;
}
} // namespace

CMainMenuBar::CMainMenuBar(QWidget* parent) : QMenuBar(parent) {
    setNativeMenuBar(false);
    connect(this, &QMenuBar::triggered, this, [this](QAction* a) {
        if (const int id = a->data().toInt())
            emit commandTriggered(id);
    });
}

void CMainMenuBar::Populate(QMenu* menu, const std::vector<MenuItemSpec>& items) {
    for (const MenuItemSpec& item : items) {
        if (!item.children.empty()) {
            QMenu* sub = menu->addMenu(item.text);
            NameMenu(sub, item.text);
            sub->setEnabled(item.enabled);
            Populate(sub, item.children);
        } else if (item.text.isEmpty()) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(item.text);
            a->setData(item.id);
            a->setEnabled(item.enabled);
        }
    }
}

void CMainMenuBar::SetMenus(const std::vector<MenuItemSpec>& menus) {
    clear();
    for (const MenuItemSpec& top : menus) {
        QMenu* menu = addMenu(top.text);
        NameMenu(menu, top.text);
        menu->setEnabled(top.enabled);
        Populate(menu, top.children);
    }
    update();
}

void CMainMenuBar::SetTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    // The title is painted, not an item of the bar, so screen readers get it as the bar's name:
    // entering the menus says which mode and recorder they act on.
    setAccessibleName(title);
    update();
}

bool CMainMenuBar::IsCommandEnabled(int id) const {
    const QAction* a = FindAction(actions(), id);
    return a && a->isEnabled();
}

bool CMainMenuBar::HasCommand(int id) const {
    return FindAction(actions(), id) != nullptr;
}

QFont CMainMenuBar::TitleFont() {
    // The title's 15 pixels are a character cell (ascent and descent), not an em: the largest em
    // whose cell fits is the font meant. Asked for as an em, the Search title runs off the window.
    static const QFont font = [] {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setBold(true);
        for (int em = kTitlePixels; em > 1; --em) {
            f.setPixelSize(em);
            const QFontMetrics metrics(f);
            if (metrics.ascent() + metrics.descent() <= kTitlePixels)
                break;
        }
        return f;
    }();
    return font;
}

QRect CMainMenuBar::TitleRect() const {
    const QFontMetrics metrics(TitleFont());
    return QRect(kTitleX, kTitleY, metrics.horizontalAdvance(m_title), metrics.ascent() + metrics.descent());
}

void CMainMenuBar::paintEvent(QPaintEvent* event) {
    QMenuBar::paintEvent(event);
    QPainter painter(this);
    painter.setFont(TitleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(kTitleX, kTitleY + painter.fontMetrics().ascent()), m_title);
}
