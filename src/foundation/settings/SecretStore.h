#pragma once

#include <QString>

namespace qel {

// Passwords the program must be able to send on (mail server, mailbox) kept in a file of
// their own that only the owner may read or write (mode 0600), in the user's folder, and
// nowhere else: never in a shared table, never in the ordinary settings files.
class SecretStore {
public:
    explicit SecretStore(QString fileName = {}) : m_fileName(std::move(fileName)) {}

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // Empty when the file or the key is missing. Throws qel::Error when the file exists but
    // cannot be read.
    QString read(const QString& section, const QString& key) const;
    // Writes the file anew with mode 0600; an empty value removes the key.
    void write(const QString& section, const QString& key, const QString& value);
    void remove();

private:
    QString m_fileName;
};

} // namespace qel
