#include "files/AtomicFile.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

bool WriteFileAtomically(const QString& path, const std::function<bool(std::FILE*)>& writer) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    std::FILE* f = std::fopen(temporary.constData(), "w+b");
    if (!f)
        return false;
    bool ok = writer(f);
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.constData(), target.constData()) != 0) {
        std::remove(temporary.constData());
        return false;
    }
    return true;
}
