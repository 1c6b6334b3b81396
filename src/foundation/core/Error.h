#pragma once

#include <QString>
#include <stdexcept>

namespace qel {

// The program's error: carries the German message shown to the user as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace qel
