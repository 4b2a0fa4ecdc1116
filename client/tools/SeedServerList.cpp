// Writes a server list for a demo or a test setup: one recorder per line on standard input,
// "name,address,port,user,password". The list goes to <configuration folder>/User.cfg without
// passwords; the passwords go to the desktop keyring, as the client itself keeps them.
#include "app/FixedText.h"
#include "connection/ServerListFile.h"
#include "credentials/CredentialStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: ubo-seed-servers CONFIGURATION_FOLDER < lines of name,address,port,user,password\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    RecorderSlots entries;
    QTextStream in(stdin);
    int slot = 0;
    while (!in.atEnd() && slot < static_cast<int>(entries.size())) {
        const QStringList f = in.readLine().split(QLatin1Char(','));
        if (f.size() != 5)
            continue;
        auto e = std::make_unique<RecorderEntry>(NewRecorderEntry());
        SetField(e->name, f[0]);
        SetField(e->address, f[1]);
        SetField(e->port, f[2]);
        SetField(e->userName, f[3]);
        SetField(e->password, f[4]);
        e->slot = slot;
        entries[slot++] = std::move(e);
    }
    KeychainCredentialStore keyring(QStringLiteral("Ubo Remote"));
    const ServerListSave save = SaveServerList(ServerListPath(folder), entries, &keyring);
    if (!save.written) {
        err << "could not write " << ServerListPath(folder) << "\n";
        return 1;
    }
    if (save.keyringUnavailable) {
        err << "the keyring could not take the passwords: " << save.keyringError << "\n";
        return 1;
    }
    return 0;
}
