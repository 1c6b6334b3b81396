#pragma once

// The seeded database of the list tests with what the parcel, lease, meter, insurance and
// plot lists need on top: a lessor leasing to two clubs, parcels with one and two payment
// dates and classes (and none), free plots with ID_MG 0 and NULL, cleared plots and plots of
// class V, the collecting club of members without club, water, electricity and main meters
// with and without readings and validity years, invoiced and open readings, a member price
// for water, and garden-house and accident insurance from both sources.

#include "ListTestSupport.h"

namespace qel::test {

class ParcelListTest : public ListPrintTest {
protected:
    ParcelListTest() { seedParcels(); }

    void parcel(int id, int club, int lessor, const char* number, const char* area, const char* price, const Value& klasse,
                const Value& date1, const Value& date2 = {})
    {
        exec(QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, ID_VP, GEMARKUNG, FLURSTUECK, FLAECHE, EPACHT, KLASSE, "
                            "ZAHLTERMIN1, ZAHLTERMIN2) values (?, ?, ?, 'Elbwiese', ?, ?, ?, ?, ?, ?)"),
             {id, club, lessor, QString::fromLatin1(number), *Money::parse(QString::fromLatin1(area)),
              *Money::parse(QString::fromLatin1(price)), klasse, date1, date2});
    }

    void seedParcels()
    {
        exec(QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME) values (4, '00099', 'VEREINSLOSE Mitglieder', 'ohne')"));
        exec(QStringLiteral("update T_VEREINE set ID_MG1 = 104 where ID_VE = 1"));
        exec(QStringLiteral("insert into T_VERPACHT (ID_VP, VPNR, NAME, VORNAME, STRASSE, PLZ, ORT, IBAN, BIC, BANK, VERWENDUNG) "
                            "values (3, '9', 'Gut Elbwiese', 'Erna', 'Deich 4', '01108', 'Dresden', 'DE02120300000000202051', "
                            "'BYLADEM1001', 'DKB', 'Pacht Elbwiese')"));
        const QString a = QStringLiteral("A");
        parcel(10, 2, 3, "77", "123", "0.3333", a, QStringLiteral("15.03."), QStringLiteral("15.09."));
        parcel(11, 1, 3, "78", "200", "0.5", QStringLiteral("B"), QStringLiteral("01.03."));
        parcel(12, 2, 3, "79", "0.5", "0.25", QStringLiteral("a"), QStringLiteral("31.12."));

        // Free plots: ID_MG 0 (cleared, no class) and NULL; the club's own plots of class V.
        exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, LAGE, FLAECHE, KL, BERAEUMT, ID_FL) "
                            "values (1006, 1, 0, '30', 'am Teich', 280, null, 'J', 11)"));
        exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, FLAECHE, KL, ID_FL) values (1007, 1, '99', 50, 'V', 11)"));
        exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, FLAECHE, KL) values (2002, 2, 0, '98', 40, 'V')"));
        exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, LAGE, FLAECHE) values (2003, 2, 0, '2', 'Ufer', 310)"));
        exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, FLAECHE) values (3001, 3, 301, '1', 200)"));
        exec(QStringLiteral("insert into T_PARZ (ID_PZ, ID_VE, GARTEN, FLAECHE) values (4001, 4, '1', 100)"));
        exec(QStringLiteral("update T_PARZ set PROPAN = 'J' where ID_PZ in (1002, 2001)"));
        exec(QStringLiteral("insert into T_PARZ_PACHT (ID_PACHT, ID_PZ, ID_MG, ID_VE, BEGINN, ENDE) values "
                            "(1, 1005, 103, 1, '2010-01-01', '2023-10-31')"));
        exec(QStringLiteral("insert into T_PARZ_PACHT (ID_PACHT, ID_PZ, ID_MG, ID_VE, BEGINN, ENDE) values "
                            "(2, 1005, 102, 1, '2001-01-01', '2009-12-31')"));
        exec(QStringLiteral("insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, VPOS, VON, AKTIV) values "
                            "(2, 202, '1. Vorsitzender', '1', '2020-01-01', 'J')"));

        // Meters: W1 with an invoiced and an open reading, W2 without readings, W3 inactive;
        // E1 of club 2 with an open reading; a main meter of club 1 without readings.
        const char* meter = "insert into T_PARZ_WZ (ID_PZ, ZNUMMER, AKTIV, ASTAND, HERSTELLER, TYPENBEZ, EICHJAHR, GUELTIG_BIS) "
                            "values (?, ?, ?, ?, 'Zenner', 'MTKD', ?, ?)";
        exec(QString::fromLatin1(meter), {1001, QStringLiteral("W1"), QStringLiteral("J"), *Money::parse(u"100"), 2024, 2030});
        exec(QString::fromLatin1(meter), {1003, QStringLiteral("W2"), QStringLiteral("J"), *Money::parse(u"77"), 2019, Value()});
        exec(QString::fromLatin1(meter), {1004, QStringLiteral("W3"), QStringLiteral("N"), *Money::parse(u"5"), 2019, 0});
        exec(QStringLiteral("insert into T_PARZ_EZ (ID_PZ, ZNUMMER, AKTIV, ASTAND, EICHJAHR, GUELTIG_BIS) values "
                            "(2001, 'E1', 'J', 425, 2020, 0)"));
        const char* reading = "insert into T_PARZ_WZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH, RENR) "
                              "values (?, 1001, 'W1', ?, ?, ?, ?, ?)";
        exec(QString::fromLatin1(reading), {1, QDate(Year - 1, 3, 1), *Money::parse(u"100"), *Money::parse(u"120"),
                                            *Money::parse(u"20"), QStringLiteral("R-1")});
        exec(QString::fromLatin1(reading), {2, QDate(Year, 3, 1), *Money::parse(u"120"), *Money::parse(u"150.5"),
                                            *Money::parse(u"30.5"), Value()});
        exec(QStringLiteral("insert into T_PARZ_EZ_ABL (ID_ABL, ID_PZ, ZNUMMER, DATUM, ANFSTAND, ENDSTAND, VERBRAUCH) values "
                            "(1, 2001, 'E1', ?, 425, 500, 75)"), {QDate(Year, 2, 1)});
        exec(QStringLiteral("insert into T_HAUPT_WZ (ID_VE, ZNUMMER, AKTIV, ASTAND) values (1, 'H1', 'J', 1000)"));
        clubPrice(1, 9300, "2.5");

        // Garden-house insurance: Anders with two plots, Berger accident only, Ilse of club 2
        // accident only (her member number 2 equals Berger's).
        exec(QStringLiteral("insert into T_LAUBENVER_POS (ID_VE, ID_VER, JAHR, BEITRAG_GRUND_LV) values (1, 1, ?, 10)"), {Year});
        exec(QStringLiteral("insert into T_LAUBENVER_PRSTAFFEL (ID_STAFFEL, ID_VE, ID_VER, JAHR, WERT_VON, WERT_BIS, BEITRAG) "
                            "values (1, 1, 1, ?, 0, null, 12)"), {Year});
        const char* insured = "insert into T_PARZ_LAUBENVERS (ID_LV, ID_PZ, JAHR, ID_VER, AKTIVIERT, LV, VERS_SUMME_GES) "
                              "values (?, ?, ?, 1, 'J', 'J', 5000)";
        exec(QString::fromLatin1(insured), {1, 1001, Year});
        exec(QString::fromLatin1(insured), {2, 1002, Year});
        charge(101, 2000, "4.5");
        charge(102, 2000, "4.5");
        charge(202, 2000, "4.5");
        charge(104, 2200, "6");
        exec(QStringLiteral("update T_MITGL set UNFALLV = 'J' where ID_MG in (101, 102, 105, 202)"));
        exec(QStringLiteral("update T_MITGL set HAFTPFLICHTV = 'J' where ID_MG = 104"));
        clubPrice(1, 2000, "4.5");
        clubPrice(2, 2000, "5");
        clubPrice(1, 2200, "6");
    }

    void clubPrice(int club, int ka, const char* price)
    {
        exec(QStringLiteral("insert into T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, EBETRAG) values (?, ?, ?, 'M', ?, ?)"),
             {++m_charge, club, Year, ka, *Money::parse(QString::fromLatin1(price))});
    }
};

} // namespace qel::test
