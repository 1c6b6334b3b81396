#pragma once

// Readable GoogleTest output for the Qt and program types tests compare.

#include "foundation/core/Value.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << '}';
}

namespace qel {

inline void PrintTo(const Value& v, std::ostream* os)
{
    *os << (v.isEmpty() ? std::string("<leer>") : v.toString().toStdString());
}

inline void PrintTo(const Money& m, std::ostream* os)
{
    *os << m.toString(4).toStdString();
}

} // namespace qel
