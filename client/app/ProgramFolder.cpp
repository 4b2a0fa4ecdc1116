#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& Override() {
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder::Path() {
    return Override().isEmpty() ? QCoreApplication::applicationDirPath() : Override();
}

QString ProgramFolder::Configuration() {
    return QDir(Path()).filePath(QStringLiteral("Configuration"));
}

void ProgramFolder::SetForTests(const QString& folder) {
    Override() = folder;
}
