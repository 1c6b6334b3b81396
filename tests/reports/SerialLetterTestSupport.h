/*
 * Seeds a main database for the serial-letter tests through one helper, exec, which runs a
 * statement with optional parameters and records a test failure naming the SQL when it does not
 * succeed. seedSerialLetterData inserts clubs before the members, plots, board entries, parcels
 * and invoices that name their ids. Member rows go through a local lambda that fills the fixed
 * columns from the member id, so each call names only what differs.
 */
#pragma once

// A main database with what serial letters search: two clubs with members (several plots,
// functions active and inactive, meters with validity years, direct-debit payers, open
// invoices), lessors of both clubs' land parcels and the clubs' contact persons.

#include "TestDatabase.h"

#include "foundation/sql/SqlHelpers.h"

#include <QString>

namespace qel::test {

// ASSERT_TRUE leaves only this helper on failure, so seeding goes on with the next statement; the
// failure still counts and its message carries the statement text.
inline void exec(db::Database& database, const char* sql, const db::Params& params = {})
{
    ASSERT_TRUE(ExecuteIBSQL(database, QString::fromUtf8(sql), params)) << sql;
}

inline void seedSerialLetterData(db::Database& d)
{
    // The update-or-insert statements match on their key, so they keep one row each even if the
    // database already holds that federation, salutation or function.
    exec(d, "update or insert into T_VERBAND (ID_VB, NAME, GLAEUBIGER_ID) values (1, 'Landesverband', 'DE98ZZZ09999999999') "
            "matching (ID_VB)");
    exec(d, "update or insert into T_ANREDEN (ANREDE, BANREDE) values ('Herr', 'Sehr geehrter Herr') matching (ANREDE)");
    exec(d, "update or insert into T_ANREDEN (ANREDE, BANREDE) values ('Frau', 'Sehr geehrte Frau') matching (ANREDE)");
    exec(d, "insert into T_ABRVORG_VB (ID_VB, JAHR, DELP100) values (1, 2024, 2)");
    exec(d, "insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, F1, GLAEUBIGER_ID, RANREDE, RNAME, RVORNAME, RSTRASSE, RPLZ, "
            "RORT, REMAIL, RID_MG, ID_MG1, ZAHLUNGSMODUS, ZAHLART) values "
            "(1, '00101', 'Sonnenblume', 'KGV Sonnenblume e.V.', 'Vereinsfeld Süd', 'DE11ZZZ00000000101', 'Frau', "
            "'Müller', 'Anna', 'Gartenweg 1', '04109', 'Leipzig', 'anna@example.org', 10, 10, 'J', 'Lastschrift')");
    // Both clubs name member 10, who belongs to club 1 only, as RID_MG and ID_MG1; club 2 repeats
    // club 1's contact name and place but has no street, email, creditor id, payment kind or F1.
    exec(d, "insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, RANREDE, RNAME, RVORNAME, RPLZ, RORT, RID_MG, ID_MG1, "
            "ZAHLUNGSMODUS) values (2, '00202', 'Rosengarten', 'KGV Rosengarten e.V.', 'Frau', 'Müller', 'Anna', '04109', "
            "'Leipzig', 10, 10, 'H')");
    const char* member = "insert into T_MITGL (ID_MG, ID_VE, MNR, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, EMAIL, STATUS, "
                         "ARCHIVSATZ, ZAHLUNGSMODUS, ZAHLART, F1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Every member gets salutation Herr, street "Weg <id>" and F1 "Mitgliedsfeld <id>", so add(11,
    // ...) stores Weg 11 and Mitgliedsfeld 11; the text arguments are read as UTF-8, which keeps
    // umlauts such as in Überweisung intact.
    const auto add = [&](int id, int club, int mnr, const char* name, const char* first, const char* plz, const char* place,
                         const char* mail, const char* status, const char* archived, const char* mode, const char* kind) {
        exec(d, member,
             {id, club, mnr, QStringLiteral("Herr"), QString::fromUtf8(name), QString::fromUtf8(first),
              QStringLiteral("Weg %1").arg(id), QString::fromUtf8(plz), QString::fromUtf8(place), QString::fromUtf8(mail),
              QString::fromUtf8(status), QString::fromUtf8(archived), QString::fromUtf8(mode), QString::fromUtf8(kind),
              QStringLiteral("Mitgliedsfeld %1").arg(id)});
    };
    add(10, 1, 1, "Müller", "Anna", "04109", "Leipzig", "anna@example.org", "A", "N", "H", "Lastschrift");
    // Names with an apostrophe, a percent sign and leading digits follow; Sean and Carl also have
    // an empty email.
    add(11, 1, 2, "O'Brien", "Sean", "04109", "Leipzig", "", "A", "N", "J", "Lastschrift");
    add(12, 1, 3, "100% Bio", "Berta", "04109", "Leipzig", "bio@example.org", "A", "N", "J", "Überweisung");
    add(13, 1, 4, "1000 Blumen", "Carl", "04109", "Leipzig", "", "A", "N", "J", "Überweisung");
    add(14, 1, 5, "Schulz", "Dora", "04416", "Markkleeberg", "", "P", "N", "J", "Lastschrift");
    // Member 15 is the only archived row and shares the name Müller with member 10.
    add(15, 1, 6, "Müller", "Archiviert", "04109", "Leipzig", "", "A", "J", "J", "Lastschrift");
    add(20, 2, 1, "Mühlberg", "Otto", "01067", "Dresden", "otto@example.org", "P", "N", "J", "Überweisung");
    add(21, 2, 2, "Meier", "Emil", "01067", "Dresden", "", "P", "N", "J", "Überweisung");

    const char* plot = "insert into T_PARZ (ID_PZ, ID_VE, ID_MG, GARTEN, ATT, BEREICH) values (?, ?, ?, ?, ?, ?)";
    // Member 10 holds two plots, inserted with the higher id 101 (garden 13, ATT a) before 100
    // (garden 12).
    exec(d, plot, {101, 1, 10, QStringLiteral("13"), QStringLiteral("a"), QStringLiteral("Süd")});
    exec(d, plot, {100, 1, 10, QStringLiteral("12"), Value(), QStringLiteral("Süd")});
    exec(d, plot, {102, 1, 11, QStringLiteral("14"), Value(), QStringLiteral("Nord")});
    exec(d, plot, {200, 2, 20, QStringLiteral("5"), Value(), QStringLiteral("Mitte")});
    exec(d, plot, {201, 2, 21, QStringLiteral("6"), Value(), QStringLiteral("Mitte")});
    // Plot 200 carries an active electricity and an active water meter, E-201 is inactive, and the
    // validity years differ (2030, 2028, 2027).
    exec(d, "insert into T_PARZ_EZ (ID_PZ, ZNUMMER, AKTIV, GUELTIG_BIS) values (200, 'E-200', 'J', 2030)");
    exec(d, "insert into T_PARZ_EZ (ID_PZ, ZNUMMER, AKTIV, GUELTIG_BIS) values (201, 'E-201', 'N', 2030)");
    exec(d, "insert into T_PARZ_WZ (ID_PZ, ZNUMMER, AKTIV, GUELTIG_BIS) values (200, 'W-200', 'J', 2028)");
    exec(d, "insert into T_PARZ_WZ (ID_PZ, ZNUMMER, AKTIV, GUELTIG_BIS) values (101, 'W-101', 'J', 2027)");

    exec(d, "update or insert into T_WFUNKTIONEN (FUNKTION) values ('Kassierer') matching (FUNKTION)");
    // Kassierer is active for member 11, inactive for 13 and active for the archived member 15;
    // the board entry of 14 in club 1 is inactive, that of 20 in club 2 active.
    exec(d, "insert into T_MITGL_FUNKTION (ID_MG, LFD, FUNKTION, AKTIV) values (11, 1, 'Kassierer', 'J')");
    exec(d, "insert into T_MITGL_FUNKTION (ID_MG, LFD, FUNKTION, AKTIV) values (13, 1, 'Kassierer', 'N')");
    exec(d, "insert into T_MITGL_FUNKTION (ID_MG, LFD, FUNKTION, AKTIV) values (15, 1, 'Kassierer', 'J')");
    exec(d, "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, AKTIV) values (1, 14, 'Kassierer', 'N')");
    exec(d, "insert into T_VE_VORSTAND (ID_VE, ID_MG, FUNKTION, AKTIV) values (2, 20, 'Schriftführer', 'J')");

    // Lessor 1 has an empty first name and an email, lessor 2 neither salutation nor email; each
    // parcel ties one club to one lessor.
    exec(d, "insert into T_VERPACHT (ID_VP, VPNR, ANREDE, NAME, VORNAME, ORT, EMAIL) values (1, 'VP1', 'Herr', 'Stadt Leipzig', '', 'Leipzig', 'stadt@example.org')");
    exec(d, "insert into T_VERPACHT (ID_VP, VPNR, NAME, ORT) values (2, 'VP2', 'Kirche Dresden', 'Dresden')");
    exec(d, "insert into T_FLURST (ID_FL, ID_VE, ID_VP) values (1, 1, 1)");
    exec(d, "insert into T_FLURST (ID_FL, ID_VE, ID_VP) values (2, 2, 2)");

    const char* invoice = "insert into T_VE_REKOPF (ID_RE, RENR, ID_MG, STATUS, SUMME, OSUMME) values (?, ?, ?, ?, ?, ?)";
    // R1 is open for its whole sum, R2 has status B with an empty open sum, R3 is open for 15 of
    // 40; the club invoice V1 is open for 250 of 500.
    exec(d, invoice, {1, QStringLiteral("R1"), 10, QStringLiteral("O"), Money::fromUnits(1000100), Money::fromUnits(1000100)});
    exec(d, invoice, {2, QStringLiteral("R2"), 10, QStringLiteral("B"), Money::fromInt(70), Money()});
    exec(d, invoice, {3, QStringLiteral("R3"), 11, QStringLiteral("O"), Money::fromInt(40), Money::fromInt(15)});
    exec(d, "insert into T_VB_REKOPF (ID_RE, RENR, ID_VE, STATUS, SUMME, OSUMME) values (1, 'V1', 1, 'O', 500, 250)");
}

} // namespace qel::test
