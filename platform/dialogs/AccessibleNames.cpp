#include "dialogs/AccessibleNames.h"

namespace AccessibleNames {

QString StripMnemonic(const QString& text) {
    QString stripped;
    stripped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            stripped += text[i];
            continue;
        }
        // The character after a single mark is the mnemonic itself and stays; a doubled mark
        // stands for one ampersand.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            stripped += QLatin1Char('&');
            ++i;
        }
    }
    return stripped;
}

QString FromCaption(const QString& caption) {
    QString name = StripMnemonic(caption).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

} // namespace AccessibleNames
