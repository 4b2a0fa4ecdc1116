/*
 * Read, Write and Remove share one public hash, and each counts its call before it checks
 * `available`, so refused calls count too.
 */
#pragma once

#include "credentials/CredentialStore.h"

#include <QHash>

// An in-memory credential store; `available` false makes every call fail as an unreachable
// keyring does.
class FakeCredentialStore final : public ICredentialStore {
public:
    Result Read(const QString& key, QString& secret) override {
        ++calls;
        if (!available)
            return Result::Unavailable;
        // Looking the key up first tells a missing one from a stored empty secret; on a miss
        // `secret` is left untouched.
        if (!secrets.contains(key))
            return Result::NotFound;
        secret = secrets.value(key);
        return Result::Ok;
    }
    Result Write(const QString& key, const QString& secret) override {
        ++calls;
        if (!available)
            return Result::Unavailable;
        // Writing an existing key replaces its secret.
        secrets.insert(key, secret);
        return Result::Ok;
    }
    Result Remove(const QString& key) override {
        ++calls;
        if (!available)
            return Result::Unavailable;
        // A second removal of the same key gives NotFound.
        return secrets.remove(key) ? Result::Ok : Result::NotFound;
    }
    QString LastError() const override { return QStringLiteral("no keyring in this test"); }

    QHash<QString, QString> secrets;
    bool available = true;
    int calls = 0;
};
