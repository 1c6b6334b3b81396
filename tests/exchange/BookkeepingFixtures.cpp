/*
 * Writes Paradox tables for the exchange tests: a tax code table on its own, and a whole folder of
 * tables. The folder holds accounts, bookings, assets, two sets of invoice headers and positions,
 * and two sets of list definitions with their accounts. Each table is a list of columns made with
 * pxAlpha and pxField, and each row gives its values in that column order. Money columns take
 * Money values, Number columns take doubles, and an empty Value() leaves a field null.
 */
#include "BookkeepingFixtures.h"

#include <QDate>
#include <QDir>

namespace qel::test {

// Two codes: VU with a start date, VE with a null date.
void WriteTaxCodeTable(const QString& folder)
{
    WriteParadoxTable(PxTablePath(folder, "STCODE.DB"),
                      {pxAlpha("STCODE", 10), pxField("PROZENT", PxType::Number), pxField("DATUM", PxType::Date), pxAlpha("TEXT")},
                      {{QStringLiteral("VU"), 19.0, QDate(2007, 1, 1), QStringLiteral("Umsatzsteuer 19 %")},
                       {QStringLiteral("VE"), 7.0, Value(), QStringLiteral("ermäßigt")}});
}

void WriteBookkeepingFolder(const QString& folder)
{
    // mkpath makes missing parent folders and does nothing when the folder already exists, so the
    // tables can be written into it.
    QDir().mkpath(folder);
    // Three accounts of 2012. Only 1000 has an opening balance, 50000 cents or 500.00, and only
    // 4711 carries a tax code, VU from the tax table. Only 6000 has NEG set.
    WriteParadoxTable(PxTablePath(folder, "KPLAN.DB"),
                      {pxAlpha("KONTO", 10), pxField("JAHR", PxType::Short), pxAlpha("TEXT"), pxAlpha("STCODE", 10),
                       pxField("ANFSTAND", PxType::Currency), pxAlpha("ART", 1), pxField("NEG", PxType::Logical)},
                      {{QStringLiteral("1000"), 2012, QStringLiteral("Kasse"), Value(), Money::fromCents(50000), QStringLiteral("G"), false},
                       {QStringLiteral("4711"), 2012, QStringLiteral("Beiträge"), QStringLiteral("VU"), Value(), QStringLiteral("E"), false},
                       {QStringLiteral("6000"), 2012, QStringLiteral("Gärtnerbedarf"), Value(), Value(), QStringLiteral("A"), true}});
    // BETRAG is a Number column here, not Currency, so amounts such as 120.5 and 20.1 are given as
    // doubles.
    const std::vector<PxColumn> bookings = {pxField("LFD", PxType::Long), pxAlpha("BELEG", 20), pxField("DATUM", PxType::Date),
                                            pxAlpha("KONTO", 10), pxField("JAHR", PxType::Short), pxAlpha("TYP", 2),
                                            pxField("BETRAG", PxType::Number), pxAlpha("TEXT"), pxAlpha("STCODE", 10),
                                            pxAlpha("GELDKONTO", 10), pxAlpha("BEM")};
    // Booking 3 goes to account 9999, which KPLAN does not list, and only booking 2 has a remark.
    WriteParadoxTable(PxTablePath(folder, "BUCHUNG.DB"), bookings,
                      {{qint64(1), QStringLiteral("E-1"), QDate(2012, 3, 1), QStringLiteral("4711"), 2012, QStringLiteral("H"), 120.5,
                        QStringLiteral("Beitrag Müller"), Value(), QStringLiteral("1000"), Value()},
                       {qint64(2), QStringLiteral("A-1"), QDate(2012, 3, 2), QStringLiteral("6000"), 2012, QStringLiteral("H"), 20.1,
                        QStringLiteral("Dünger"), Value(), QStringLiteral("1000"), QStringLiteral("bar")},
                       {qint64(3), QStringLiteral("A-2"), QDate(2012, 3, 3), QStringLiteral("9999"), 2012, QStringLiteral("H"), 5.0,
                        QStringLiteral("Unbekannt"), Value(), QStringLiteral("1000"), Value()}});
    // The asset rows give their values in this column order. For example, the first has ANLNR 3,
    // AWERT 1200, SALDO 800, NUTZDAUER 6, RESTDAUER 4 and ANJAHR 2010, with PROZENT and AART null.
    std::vector<PxColumn> assets = {pxField("ANLNR", PxType::Long), pxAlpha("BELEG", 20), pxField("DATUM", PxType::Date),
                                    pxAlpha("TYP", 2), pxAlpha("INVENTARNR", 20), pxField("BETRAG", PxType::Currency),
                                    pxAlpha("TEXT"), pxAlpha("STCODE", 10), pxAlpha("GELDKONTO", 10), pxAlpha("KONTO", 10),
                                    pxField("SALDO", PxType::Currency), pxField("AWERT", PxType::Currency),
                                    pxField("ADATUM", PxType::Date), pxAlpha("ABSCHREIBART", 10), pxField("NUTZDAUER", PxType::Short),
                                    pxField("EWERT", PxType::Currency), pxField("PROZENT", PxType::Number), pxAlpha("AART", 10),
                                    pxField("HJREGEL", PxType::Logical), pxField("DNACHZ", PxType::Logical),
                                    pxField("RESTDAUER", PxType::Short), pxField("ANJAHR", PxType::Short)};
    // Both assets have EWERT 1; only the first has HJREGEL set.
    WriteParadoxTable(PxTablePath(folder, "ANLAGEN.DB"), assets,
                      {{qint64(3), QStringLiteral("A-7"), QDate(2010, 5, 1), QStringLiteral("H"), QStringLiteral("INV-3"),
                        Money::fromInt(1200), QStringLiteral("Rasenmäher"), Value(), QStringLiteral("1000"), QStringLiteral("0400"),
                        Money::fromInt(800), Money::fromInt(1200), QDate(2010, 5, 1), QStringLiteral("L"), 6, Money::fromInt(1),
                        Value(), Value(), true, false, 4, 2010},
                       {qint64(5), QStringLiteral("A-9"), QDate(2011, 7, 1), QStringLiteral("H"), QStringLiteral("INV-5"),
                        Money::fromInt(500), QStringLiteral("Häcksler"), Value(), QStringLiteral("1000"), QStringLiteral("0400"),
                        Money::fromInt(450), Money::fromInt(500), QDate(2011, 7, 1), QStringLiteral("L"), 5, Money::fromInt(1),
                        Value(), Value(), false, false, 4, 2011}});

    // One column list serves both header tables, VERKOPF and VBRKOPF.
    const std::vector<PxColumn> headers = {pxField("VNR", PxType::Long), pxAlpha("RENR", 20), pxField("SUMME", PxType::Currency),
                                           pxField("ZAHLZIEL", PxType::Date), pxField("ZAHLTAG", PxType::Date), pxAlpha("STATUS", 2),
                                           pxField("MDAT1", PxType::Date), pxField("MDAT2", PxType::Date), pxField("DATUM", PxType::Date),
                                           pxField("MNR", PxType::Long), pxField("DRUCKDATUM", PxType::Date), pxAlpha("ANREDE", 20),
                                           pxAlpha("NAME", 60), pxAlpha("STRASSE"), pxAlpha("PLZ", 10), pxAlpha("ORT")};
    // Values follow the headers' column order: club fills VNR, number RENR, cents SUMME, member
    // MNR and name NAME. The dates, status O, salutation and address are the same for every
    // header.
    const auto header = [](qint64 club, const char* number, qint64 cents, qint64 member, const char* name) {
        return VarArray{club, QString::fromUtf8(number), Money::fromCents(cents), QDate(2012, 4, 30), Value(), QStringLiteral("O"),
                        Value(), Value(), QDate(2012, 4, 1), member, QDate(2012, 4, 2), QStringLiteral("Herr"),
                        QString::fromUtf8(name), QStringLiteral("Weg 1"), QStringLiteral("50667"), QStringLiteral("Köln")};
    };
    const std::vector<PxColumn> positions = {pxAlpha("RENR", 20), pxField("POS", PxType::Short), pxAlpha("TEXT"),
                                             pxField("BETRAG", PxType::Currency), pxField("ANZ", PxType::Number),
                                             pxField("EBETRAG", PxType::Currency), pxField("BEZAHLT", PxType::Currency),
                                             pxAlpha("KONTO", 10)};
    // Every position books to account 4711.
    const auto position = [](const char* number, int pos, const char* text, qint64 cents, double count, qint64 unitCents,
                             qint64 paidCents) {
        return VarArray{QString::fromUtf8(number), pos, QString::fromUtf8(text), Money::fromCents(cents), count,
                        Money::fromCents(unitCents), Money::fromCents(paidCents), QStringLiteral("4711")};
    };
    // Each header's sum matches its positions. 2012-0001's 3550 cents are 2500 plus 1050, the
    // latter being 3.5 at 300 cents each. One name holds an apostrophe.
    WriteParadoxTable(PxTablePath(folder, "VERKOPF.DB"), headers,
                      {header(42, "2012-0001", 3550, 7, "Müller Hans Peter"), header(42, "2012-0002", 1000, 8, "O'Brien"),
                       header(42, "2012-0003", 500, 9, "Niemand")});
    // Only the first position of 2012-0001 is paid in full; every other position has BEZAHLT 0.
    WriteParadoxTable(PxTablePath(folder, "VERPOS.DB"), positions,
                      {position("2012-0001", 1, "Mitgliedsbeitrag", 2500, 1, 2500, 2500),
                       position("2012-0001", 2, "Wasser", 1050, 3.5, 300, 0), position("2012-0002", 1, "Zeitung", 1000, 1, 1000, 0),
                       position("2012-0003", 1, "Pacht", 500, 1, 500, 0)});
    // The two headers differ in VNR (42 and 43), and both have MNR 0.
    WriteParadoxTable(PxTablePath(folder, "VBRKOPF.DB"), headers,
                      {header(42, "VB-1", 20000, 0, "KGV Süd"), header(43, "VB-2", 10000, 0, "KGV Nord")});
    WriteParadoxTable(PxTablePath(folder, "VBRPOS.DB"), positions,
                      {position("VB-1", 1, "Verbandsbeitrag", 20000, 1, 20000, 0), position("VB-2", 1, "Verbandsbeitrag", 10000, 1, 10000, 0)});

    // One column list serves both list-definition tables; the list of accounts below serves both
    // list-account tables.
    const std::vector<PxColumn> listEntries = {pxAlpha("BEREICH", 5), pxAlpha("ART", 1), pxField("POS", PxType::Short),
                                               pxAlpha("EBENE", 2), pxAlpha("TEXT")};
    const auto entry = [](const char* area, const char* kind, int pos, const char* level, const char* text) {
        return VarArray{QString::fromUtf8(area), QString::fromUtf8(kind), pos, QString::fromUtf8(level), QString::fromUtf8(text)};
    };
    const std::vector<PxColumn> listAccounts = {pxAlpha("BEREICH", 5), pxAlpha("ART", 1), pxField("POS", PxType::Short),
                                                pxAlpha("KONTO", 10)};
    const auto listAccount = [](const char* area, const char* kind, int pos, const char* account) {
        return VarArray{QString::fromUtf8(area), QString::fromUtf8(kind), pos, QString::fromUtf8(account)};
    };
    // Area X's entry text holds an apostrophe, and its account 4712 is not in KPLAN.
    WriteParadoxTable(PxTablePath(folder, "VEEalstdef.DB"), listEntries,
                      {entry("1", "E", 0, "0", "Ideeller Bereich"), entry("1", "E", 1, "1", "Mitgliedsbeiträge"),
                       entry("1", "A", 1, "1", "Gärtnerbedarf"), entry("X", "E", 1, "1", "Erlöse für's Sommerfest")});
    // The account list files end in a lower-case .db, unlike the other tables.
    WriteParadoxTable(PxTablePath(folder, "VEEalstKTO.db"), listAccounts,
                      {listAccount("1", "E", 1, "4711"), listAccount("1", "A", 1, "6000"), listAccount("X", "E", 1, "4712")});
    // The second pair of list tables holds a single entry in area 2, with account 4000.
    WriteParadoxTable(PxTablePath(folder, "VBEalstdef.DB"), listEntries, {entry("2", "E", 1, "1", "Verbandsbeiträge")});
    WriteParadoxTable(PxTablePath(folder, "VBEalstKTO.db"), listAccounts, {listAccount("2", "E", 1, "4000")});
}

} // namespace qel::test
