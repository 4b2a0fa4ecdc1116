#pragma once

#include <QString>

// Where recorder passwords are kept instead of the server list file.
class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;

    enum class Result { Ok, NotFound, Unavailable };

    virtual Result Read(const QString& key, QString& secret) = 0;
    virtual Result Write(const QString& key, const QString& secret) = 0;
    virtual Result Remove(const QString& key) = 0;

    // Why the store could not be used, in words, after a call returned Unavailable.
    virtual QString LastError() const = 0;
};

// The desktop's Secret Service (through QtKeychain) under a service name of the program's.
// Calls block the calling thread until the keyring answers, so they belong to start-up and to
// the user's own edits, never to a frame path.
class KeychainCredentialStore final : public ICredentialStore {
public:
    explicit KeychainCredentialStore(const QString& service);

    Result Read(const QString& key, QString& secret) override;
    Result Write(const QString& key, const QString& secret) override;
    Result Remove(const QString& key) override;
    QString LastError() const override { return m_lastError; }

private:
    QString m_service;
    QString m_lastError;
};
