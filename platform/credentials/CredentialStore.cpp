#include "credentials/CredentialStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
// Runs one keychain job to its end on a local event loop.
ICredentialStore::Result Run(QKeychain::Job& job, QString& lastError) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    switch (job.error()) {
    case QKeychain::NoError:
        return ICredentialStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return ICredentialStore::Result::NotFound;
    default:
        lastError = job.errorString();
        return ICredentialStore::Result::Unavailable;
    }
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString& service) : m_service(service) {}

ICredentialStore::Result KeychainCredentialStore::Read(const QString& key, QString& secret) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    const Result r = Run(job, m_lastError);
    if (r == Result::Ok)
        secret = job.textData();
    return r;
}

ICredentialStore::Result KeychainCredentialStore::Write(const QString& key, const QString& secret) {
    QKeychain::WritePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    return Run(job, m_lastError);
}

ICredentialStore::Result KeychainCredentialStore::Remove(const QString& key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    return Run(job, m_lastError);
}
