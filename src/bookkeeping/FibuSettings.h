#pragma once

#include <QString>

namespace qel {

class TStorage;

// The bookkeeping settings the bookings and voucher numbers read (section "FIBU").
struct FibuSettings {
    bool autoBnr = true;       // AUTOBNR: voucher numbers drawn automatically
    bool byAccountKind = false; // BELKONTO: circles by the booked account's kind
    bool byMoneyAccount = false; // GELDKO: circles by money account
    int vornull = 4;           // VORNULL: digits of the counter
    QString ker = QStringLiteral("ER");
    QString kar = QStringLiteral("AR");
    QString kgt = QStringLiteral("GT");
    QString bk = QStringLiteral("B");
    QString kk = QStringLiteral("K");
    QString cashAccount = QStringLiteral("1000");   // FKKAS
    QString inputTaxAccount = QStringLiteral("1610");  // FKVST
    QString outputTaxAccount = QStringLiteral("1720"); // FKUST

    static FibuSettings read(const TStorage& settings);
};

} // namespace qel
