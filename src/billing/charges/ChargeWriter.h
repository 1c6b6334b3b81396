#pragma once

#include "billing/charges/ChargeRecord.h"

#include <QString>

#include <functional>

namespace qel::charges {

// Where the computed charges go: the Firebird implementation stores them through
// P_SET_MG_SOLL in the member's transaction; tests collect them.
class ChargeStore {
public:
    virtual ~ChargeStore() = default;
    // Stores the finished record (texts cut to the column widths by the store). `signature` is
    // the settings signature of the computation. Throws on a database error.
    virtual void store(const ChargeRecord& record, const QString& signature) = 0;
    // DelOffeneSollParz: deletes the member's open charges of the cost type, year and plot with
    // a total other than 0. Only called right before their replacement is stored, in the same
    // transaction; an open charge of another year is no row the replacement replaces.
    virtual void deleteOpenPlotCharges(int idMg, int jahr, int ka, int idPz) = 0;
};

// WriteMGSoll: finishes a record and stores it. One writer serves one computed row (cost type
// of one member and year); every kind of charge, the consumption charges included, writes
// through it so that the texts are finished alike:
//   1. with `appendYear` the year is appended to the text (", 2024") unless it ends with it;
//   2. a locked attachment text (what the user put before "***") stays in front of the
//      computed attachment;
//   3. a quantity of 0 is noted in the protocol; the row is stored all the same;
//   4. the record is stored;
//   5. attachment, plot list, garden number and addition are emptied for the next row of a
//      loop.
class ChargeWriter {
public:
    using Protocol = std::function<void(const QString&)>;

    ChargeWriter(ChargeStore& store, Protocol protocol, bool appendYear, QString lockedText,
                 QString signature);

    // Throws on a database error (the member's transaction is then rolled back by the caller).
    void write(ChargeRecord& record);
    // See ChargeStore::deleteOpenPlotCharges.
    void deleteOpenPlotCharges(const ChargeRecord& record, int idPz);

    int written() const { return m_written; }

    // The locked part of an attachment: the text before the first "***", trailing blanks
    // removed, followed by " ***"; empty when there is none.
    static QString lockedText(const QString& anhang);

private:
    ChargeStore& m_store;
    Protocol m_protocol;
    bool m_appendYear;
    QString m_locked;
    QString m_signature;
    int m_written = 0;
};

} // namespace qel::charges
