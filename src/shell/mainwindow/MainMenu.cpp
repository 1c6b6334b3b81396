/*
 * Builds the main menu and the two toolbars as trees of MenuNode values from a few small builders,
 * and derives key lists from those trees. Each leaf carries a key. The key is either a form-like
 * name such as TfVereine or a prefixed text such as "cmd:", "print:", "template:" or "fibu:", with
 * any parameters after further colons. fibu flags entries that need the bookkeeping database, and
 * hidden flags nodes that stay in the tree. AllMenuKeys walks all three trees. The fixed key lists
 * at the end repeat literals used in the trees.
 */
#include "shell/mainwindow/MainMenu.h"

namespace qel {

namespace {

// Builds a plain leaf. Shortcut and hint default to empty, so a caller that needs only a hint, as
// templateEntries does, must pass an empty shortcut before it.
MenuNode item(const QString& caption, const QString& key, const QString& shortcut = {}, const QString& hint = {})
{
    MenuNode n;
    n.caption = caption;
    n.key = key;
    n.shortcut = shortcut;
    n.hint = hint;
    return n;
}

// An entry that first opens the bookkeeping database of the current client.
MenuNode fibu(const QString& caption, const QString& key)
{
    // Built on item, so a bookkeeping entry never carries a shortcut or a hint.
    MenuNode n = item(caption, key);
    n.bookkeeping = true;
    return n;
}

// A submenu stores its optional id in key, the same field a leaf uses for its command. collectKeys
// never adds it, because it only descends into nodes that have children.
MenuNode sub(const QString& caption, std::vector<MenuNode> children, const QString& id = {}, const QString& hint = {})
{
    MenuNode n;
    n.caption = caption;
    n.key = id;
    n.hint = hint;
    n.children = std::move(children);
    return n;
}

// A separator may carry an id in key too. collectKeys skips separators, so such an id never
// appears in AllMenuKeys.
MenuNode sep(const QString& id = {})
{
    MenuNode n;
    n.separator = true;
    n.key = id;
    return n;
}

// Only sets the flag. The node stays in the tree, and collectKeys still gathers its keys, since it
// does not look at hidden.
MenuNode hidden(MenuNode n)
{
    n.hidden = true;
    return n;
}

std::vector<MenuNode> fileMenu()
{
    // Beenden here shares MainKeys::Exit with the top-level Beenden of MainMenuTree and the last
    // toolbar entry; AllMenuKeys keeps the key once, at this first place. Rechnungen is the only
    // fibu entry of this menu.
    return {
        item(QStringLiteral("Verband"), QStringLiteral("TfVerband")),
        item(QStringLiteral("Verbands-Tabelle"), QStringLiteral("TfVerbandTab")),
        sep(),
        item(QStringLiteral("Stammdaten"), QStringLiteral("TfStammdaten")),
        item(QStringLiteral("Kostenarten"), QStringLiteral("TfKostenarten")),
        fibu(QStringLiteral("Rechnungen"), QStringLiteral("TfRechnungen")),
        sep(),
        item(QStringLiteral("Vereine"), QStringLiteral("TfVereine")),
        item(QStringLiteral("Verpächter"), QStringLiteral("TfVerpacht")),
        item(QStringLiteral("Flurstücke"), QStringLiteral("TfFlurstuecke")),
        item(QStringLiteral("Mitglieder"), QStringLiteral("TfMitglieder")),
        item(QStringLiteral("Parzellen"), QStringLiteral("TfParzellen")),
        sep(),
        item(QStringLiteral("Jahresverwaltung allgemein"), QStringLiteral("TfJahresVerw")),
        sep(),
        item(QStringLiteral("Beenden"), MainKeys::Exit),
    };
}

std::vector<MenuNode> editMenu()
{
    // Shortcuts are given as text; Löschen has none.
    return {
        item(QStringLiteral("&Ausschneiden"), MainKeys::Cut, QStringLiteral("Ctrl+X")),
        item(QStringLiteral("&Kopieren"), MainKeys::Copy, QStringLiteral("Ctrl+C")),
        item(QStringLiteral("&Einfügen"), MainKeys::Paste, QStringLiteral("Ctrl+V")),
        item(QStringLiteral("&Löschen"), MainKeys::Delete),
    };
}

std::vector<MenuNode> bookkeepingMenu()
{
    // Überweisungen is built with item, so unlike its neighbours it lacks the bookkeeping flag.
    // Backup der Buchhaltung has an empty key, so AllMenuKeys leaves it out. The nested submenus
    // pass no id, so their key stays empty.
    return {
        fibu(QStringLiteral("Geschäftsbuchungen"), QStringLiteral("TfBuStapel")),
        fibu(QStringLiteral("Buchungsjournal"), QStringLiteral("TfBuchungen")),
        fibu(QStringLiteral("Kontenübersicht"), QStringLiteral("TfKonten")),
        item(QStringLiteral("Überweisungen"), QStringLiteral("TfUebWList")),
        sep(),
        item(QStringLiteral("Backup der Buchhaltung"), QString()),
        fibu(QStringLiteral("&Einstellungen"), QStringLiteral("TfFibuOptions")),
        fibu(QStringLiteral("EA/-Listendefinistion"), QStringLiteral("TfEALDef")),
        sub(QStringLiteral("Jahresverwaltung Buchhaltung ..."),
            {
                fibu(QStringLiteral("Datenübertragung in neues Geschäftsjahr"), QStringLiteral("TfNewYear")),
                fibu(QStringLiteral("Buchungen f. Geschäftsjahr sperren"), QStringLiteral("cmd:FibuJahrSperren")),
                fibu(QStringLiteral("Letztes gesperrtes Geschäftsjahr"), QStringLiteral("cmd:FibuLetztesGesperrtesJahr")),
            }),
        sep(),
        fibu(QStringLiteral("Datenbank&version Buchhaltung"), QStringLiteral("cmd:FibuDBVersion")),
        fibu(QStringLiteral("Buchhaltungsdaten löschen"), QStringLiteral("cmd:FibuDatenLoeschen")),
        fibu(QStringLiteral("Strukturanpassung Buchhaltung"), QStringLiteral("cmd:FibuStrukturanpassung")),
        sub(QStringLiteral("Skipt-Befehle ..."),
            {fibu(QStringLiteral("Datenbankstatus auslesen (u.a. ODS)"), QStringLiteral("cmd:FibuDBStatus"))}),
        sub(QStringLiteral("Indexverwaltung ..."),
            {
                fibu(QStringLiteral("inaktive Idx anzeigen"), QStringLiteral("cmd:FibuInaktiveIdx")),
                fibu(QStringLiteral("alle inaktive Idx aktivieren"), QStringLiteral("cmd:FibuIdxAktivieren")),
            }),
        sep(),
        fibu(QStringLiteral("Buchhaltungsdatei"), MainKeys::BookkeepingFile),
    };
}

std::vector<MenuNode> sortEntries(const QString& status)
{
    // Every key is this prefix plus a sort code. Status "A" with code "BN" gives
    // "print:Mitglieder_Breit:A:BN". reportsMenu calls this twice, with "-" and "A", which gives
    // twelve distinct keys.
    const QString prefix = QStringLiteral("print:Mitglieder_Breit:") + status + u':';
    return {
        item(QStringLiteral("sortiert nach VNR, NAME, VORNAME"), prefix + QStringLiteral("N")),
        item(QStringLiteral("sortiert nach VNR, PARZELLE"), prefix + QStringLiteral("G")),
        item(QStringLiteral("sortiert nach VNR, MNR"), prefix + QStringLiteral("M")),
        item(QStringLiteral("sortiert nach VNR, BEREICH, NAME, VORNAME"), prefix + QStringLiteral("BN")),
        item(QStringLiteral("sortiert nach VNR, BEREICH, PARZELLE"), prefix + QStringLiteral("BG")),
        item(QStringLiteral("sortiert nach VNR, BEREICH, MNR"), prefix + QStringLiteral("BM")),
    };
}

std::vector<MenuNode> workHourEntries(const QString& mode, const QString& separatorId)
{
    // Keys read "print:Pflichtstunden:" + mode + ":" + M or P + ":" + A or P. With mode "F" the
    // last entry gets "print:Pflichtstunden:F:P:P". The separator between the entries labelled
    // active and passive carries separatorId, so the two submenus that use this builder each have
    // their own separator id. PassiveWorkHourKeys repeats the four passive keys this produces for
    // modes G and F.
    const QString prefix = QStringLiteral("print:Pflichtstunden:") + mode + u':';
    return {
        item(QStringLiteral("sortiert nach Namen (aktive Mitgl.)"), prefix + QStringLiteral("M:A")),
        item(QStringLiteral("sortiert nach Parzellen (aktive Mitgl.)"), prefix + QStringLiteral("P:A")),
        sep(separatorId),
        item(QStringLiteral("sortiert nach Namen (passive Mitgl.)"), prefix + QStringLiteral("M:P")),
        item(QStringLiteral("sortiert nach Parzellen (passive Mitgl.)"), prefix + QStringLiteral("P:P")),
    };
}

// The two Pflichtstunden submenus pass their own separator ids from MenuIds. The birthday submenu
// passes an empty id only to reach the hint parameter. The attendance submenu carries
// MenuIds::AttendanceClubs as its id.
std::vector<MenuNode> reportsMenu()
{
    // The three entries labelled "aus Sollst." are the keys InsuranceFromChargesKeys repeats, so
    // renaming one here means renaming it there as well. The last entry uses
    // MainKeys::CurrentClub, the same key as the toolbar's "Aktueller Verein", so AllMenuKeys
    // holds it once.
    return {
        item(QStringLiteral("Durchschnittsalter"), QStringLiteral("print:Durchschnittsalter")),
        item(QStringLiteral("&Mitglieder (A4 hoch) "), QStringLiteral("print:Mitglieder_Schmal")),
        sub(QStringLiteral("Mitglieder (A4 quer), alle ..."), sortEntries(QStringLiteral("-"))),
        sub(QStringLiteral("Mitglieder (A4 quer), aktive ..."), sortEntries(QStringLiteral("A"))),
        sub(QStringLiteral("Parzellenbelegung ..."),
            {
                item(QStringLiteral("sortiert nach VNR, PARZELLE"), QStringLiteral("print:Parzellenbelegung:-")),
                item(QStringLiteral("sortiert nach VNR, BEREICH, PARZELLE"), QStringLiteral("print:Parzellenbelegung:B")),
                item(QStringLiteral("Kurzform, sortiert nach VNR,BEREICH,PARZELLE"),
                     QStringLiteral("print:Mitglieder_Kurzform:B")),
                item(QStringLiteral("Propangasanschluss, sortiert nach VNR, Parzelle"), QStringLiteral("print:Propanliste")),
            }),
        sep(),
        sub(QStringLiteral("geleistete Pflichtstunden"), workHourEntries(QStringLiteral("G"), MenuIds::PassiveWorkedSeparator)),
        sub(QStringLiteral("fehlende Pflichtstunden"), workHourEntries(QStringLiteral("F"), MenuIds::PassiveMissingSeparator)),
        sep(),
        item(QStringLiteral("Pachtliste"), QStringLiteral("print:Pachtzinsueberweisung")),
        item(QStringLiteral("Pachtzahlungen für Monat"), QStringLiteral("print:Pachtzinsueberweisung_Monat:-:V")),
        item(QStringLiteral("Pacht-Terminliste"), QStringLiteral("print:PachtzinsTerminliste")),
        item(QStringLiteral("Pachtliste Vereinspachtflächen"), QStringLiteral("print:Pachtzinsueberweisung_1")),
        sep(),
        item(QStringLiteral("Vereinsfunktionäre (Wahl- u. Sonderfunktionen)"), QStringLiteral("print:Vereinsfunktionaere:A")),
        item(QStringLiteral("Mitglieder mit Wahlfunktionen"), QStringLiteral("print:Vereinsfunktionaere:W")),
        item(QStringLiteral("Mitglieder mit Sonderfunktionen"), QStringLiteral("print:Sonderfunktionen")),
        item(QStringLiteral("Mitglieder mit auswählbarer Funktionen"), QStringLiteral("print:Funktion_Auswahl")),
        sub(QStringLiteral("Zeitungsbezug"),
            {
                item(QStringLiteral("Sortiert nach MNR"), QStringLiteral("print:Zeitungsbezug:J:MNR")),
                item(QStringLiteral("Sortiert nach Name"), QStringLiteral("print:Zeitungsbezug:J:NAME")),
            }),
        sub(QStringLiteral("Geburtstage Vorstandsmitglieder ..."),
            {
                item(QStringLiteral("alle"), QStringLiteral("print:VorstandsGeburtstage:-")),
                item(QStringLiteral("runde (5-er Schritte)"), QStringLiteral("print:VorstandsGeburtstage:R")),
            },
            QString(), QStringLiteral("Runde Geburtstage von Vorstandsmitgliedern im Geschäftsjahr")),
        sub(QStringLiteral("Anwesenheitsliste Vereine  ..."),
            {
                item(QStringLiteral("Unterschriften &einzeilig, sortiert n. Verein"), QStringLiteral("print:Anwesenheit_VE:0:1:-")),
                item(QStringLiteral("Unterschriften &zweizeilig, sortiert n. Verein"), QStringLiteral("print:Anwesenheit_VE:0:2:-")),
                item(QStringLiteral("Unterschriften &einzeilig, sortiert n. VNR"), QStringLiteral("print:Anwesenheit_VE:0:1:VNR")),
                item(QStringLiteral("Unterschriften &zweizeilig, sortiert n. VNR"), QStringLiteral("print:Anwesenheit_VE:0:2:VNR")),
            },
            MenuIds::AttendanceClubs),
        sub(QStringLiteral("Auszeichnungen"),
            {
                item(QStringLiteral("&Alle Auszeichnungen"), QStringLiteral("print:Auszeichnungen:-")),
                item(QStringLiteral("&Spezielle Auszeichnungen"), QStringLiteral("print:Auszeichnungen_Auswahl")),
            }),
        sep(),
        item(QStringLiteral("Lauben- u. Unfallversicherungen mitgliederbezogen (aus Sollst.)"),
             QStringLiteral("print:LaubenUnfallVersListe:-:S")),
        item(QStringLiteral("Lauben- u. Unfallversicherungen mitgliederbezogen (aus Mitgl.-Daten)"),
             QStringLiteral("print:LaubenUnfallVersListe:-:M")),
        item(QStringLiteral("Lauben- u. Unfallversicherungen vereinsbezogen (aus Sollst.)"),
             QStringLiteral("print:LaubenUnfallVersListe:V:S")),
        item(QStringLiteral("Lauben- u. Unfallversicherungen vereinsbezogen (aus Mitgl.-Daten)"),
             QStringLiteral("print:LaubenUnfallVersListe:V:M")),
        item(QStringLiteral("Unfall+Haftpfl.+Rechtssch.-Versich. Mitgl. (aus Sollst.)"),
             QStringLiteral("print:MitgliederVersicherungenSollSt")),
        item(QStringLiteral("Unfall+Haftpfl..+Rechtssch.-Versich. Mitgl. (aus Mitgl.-Daten)"),
             QStringLiteral("print:MitgliederVersicherungenStamm")),
        item(QStringLiteral("Tabelle Laubenversich.  f. Serienbrief, mitgliederbezogen aus Mitgl.-Daten"),
             QStringLiteral("print:Tabelle_Laubenversicherungen")),
        sep(),
        item(QStringLiteral("Grundsteuer A"), QStringLiteral("print:GSA")),
        item(QStringLiteral("Grundsteuer B"), QStringLiteral("print:GSB")),
        item(QStringLiteral("Freie Parzellen"), QStringLiteral("print:FreieParzellen")),
        sep(),
        item(QStringLiteral("&Geburtstage"), QStringLiteral("TfGebListe")),
        item(QStringLiteral("&Ehe-Jubiläen"), QStringLiteral("TfHochzListe")),
        item(QStringLiteral("Jahrestage"), QStringLiteral("TfVJubDlg")),
        item(QStringLiteral("Altersstruktur"), QStringLiteral("TfAltStrukt")),
        sep(),
        item(QStringLiteral("Weitere Vereins-Auswertungen: Aktueller Verein - Menü - Listendruck"), MainKeys::CurrentClub),
    };
}

std::vector<MenuNode> researchMenu()
{
    // Only the bookkeeping variant of "Ausführen" is a fibu entry; the main and object data
    // variants are plain items. SQL-Statements shares TfSQLStatements with no other entry.
    return {
        item(QStringLiteral("&Ausführen auf Stammdaten"), MainKeys::OpenSqlMain),
        fibu(QStringLiteral("Ausführen auf &Buchhaltungsdaten"), MainKeys::OpenSqlBookkeeping),
        item(QStringLiteral("Ausführen auf &Objektdaten"), MainKeys::OpenSqlObjects),
        sep(),
        item(QStringLiteral("&SQL bearbeiten"), QStringLiteral("cmd:SQLBearbeiten")),
        item(QStringLiteral("SQL-Statements"), QStringLiteral("TfSQLStatements")),
        sep(),
        item(QStringLiteral("Serien&briefe"), QStringLiteral("TfSerienBrf")),
    };
}

std::vector<MenuNode> templateEntries()
{
    // Built before the list because it alone needs a hint, which requires an empty shortcut in
    // front of it. Every key in this list starts with "template:" followed by a table or group
    // name. The last two entries are fibu entries.
    MenuNode simpleInsurance = item(QStringLiteral("Einfache Laubenversicherung"),
                                    QStringLiteral("template:T_LAUBENVER_PRSTAFFEL_TEMPLATE"), QString(),
                                    QStringLiteral("Nur für Einfache-LV sinnvoll (s. Handbuch)"));
    return {
        item(QStringLiteral("Orte"), QStringLiteral("template:T_ORTE")),
        item(QStringLiteral("Banken"), QStringLiteral("template:T_BANKEN")),
        item(QStringLiteral("Anreden"), QStringLiteral("template:T_ANREDEN")),
        item(QStringLiteral("Flurstücksklassen"), QStringLiteral("template:T_KLASS_FLURST")),
        item(QStringLiteral("Wahlfunktionen"), QStringLiteral("template:T_WFUNKTIONEN")),
        item(QStringLiteral("Sonderfunktionen"), QStringLiteral("template:T_SOFUNKTIONEN")),
        item(QStringLiteral("Auszeichnungen"), QStringLiteral("template:T_AUSZEICHNUNG")),
        item(QStringLiteral("FReport-Dateien"), QStringLiteral("template:FReports")),
        item(QStringLiteral("XML-Pakete"), QStringLiteral("template:T_XML_PK")),
        item(QStringLiteral("SQL-Statements"), QStringLiteral("template:T_SQL_STATEMENTS")),
        simpleInsurance,
        item(QStringLiteral("Eichfristen f. Zähler"), QStringLiteral("template:T_ZAEHLER_KLASSE")),
        item(QStringLiteral("Mitgliederstatus"), QStringLiteral("template:T_STATUS")),
        item(QStringLiteral("Kostenarten"), QStringLiteral("template:T_KOST_ART")),
        fibu(QStringLiteral("Vorgaben Kontenrahmen"), QStringLiteral("template:Kontenrahmen")),
        fibu(QStringLiteral("EAL-Listendefinitionen"), QStringLiteral("template:EAL")),
    };
}

std::vector<MenuNode> extrasMenu()
{
    // Both hidden entries are built up front and then placed inside the list: tableAccess in the
    // SQL submenu and journals between the XML and report submenus. Their keys come from MenuIds,
    // not MainKeys. collectKeys still gathers them.
    MenuNode tableAccess = hidden(item(QStringLiteral("Tabellenzugriff"), MenuIds::TableAccess));
    MenuNode journals = hidden(item(QStringLiteral("Journale"), MenuIds::Journals));
    // Kalender and the three export entries have empty keys, so AllMenuKeys leaves them out. The
    // SQL submenu nests templateEntries one level below itself. The Backup key is the same one
    // GeneralToolbar uses.
    return {
        item(QStringLiteral("Kalender"), QString()),
        item(QStringLiteral("Einstellungen"), QStringLiteral("TfOptions")),
        sub(QStringLiteral("SQL-Datenbank..."),
            {
                item(QStringLiteral("Datenbank&version anzeigen"), QStringLiteral("cmd:DBVersion")),
                item(QStringLiteral("Datenbank herunterfahren"), QStringLiteral("cmd:DBHerunterfahren")),
                item(QStringLiteral("Datenbank hochfahren"), QStringLiteral("cmd:DBHochfahren")),
                item(QStringLiteral("Alte Daten löschen"), QStringLiteral("cmd:AlteDatenLoeschen")),
                item(QStringLiteral("Leere Datenbank erstellen"), QStringLiteral("cmd:LeereDatenbank")),
                item(QStringLiteral("Hauptdatenbank Strukturanpassung"), QStringLiteral("cmd:StrukturanpassungS")),
                item(QStringLiteral("Objektdatenbank Strukturanpassung"), QStringLiteral("cmd:StrukturanpassungO")),
                sub(QStringLiteral("Skript-Befehle ..."),
                    {
                        item(QStringLiteral("Datenbankstatus Stammdatenbank auslesen (u.a. ODS)"), QStringLiteral("cmd:DBStatusS")),
                        item(QStringLiteral("Datenbankstatus Objektdatenbank auslesen (u.a. ODS)"), QStringLiteral("cmd:DBStatusO")),
                    }),
                tableAccess,
                sub(QStringLiteral("Indexverwaltung ..."),
                    {
                        item(QStringLiteral("inaktive Idx anzeigen"), QStringLiteral("cmd:InaktiveIdx")),
                        item(QStringLiteral("alle inaktive Idx aktivieren"), QStringLiteral("cmd:IdxAktivieren")),
                    }),
                sep(),
                sub(QStringLiteral("Datenbank mit Vorgabewerten füllen..."), templateEntries()),
                sep(),
                item(QStringLiteral("SQL-Monitor einschalten"), QStringLiteral("TfSQLMonitor")),
            }),
        item(QStringLiteral("Backup"), MainKeys::Backup),
        sep(),
        sub(QStringLiteral("Daten exportieren ..."),
            {
                item(QStringLiteral("vereinsbezogene Daten ..."), QString()),
                item(QStringLiteral("Vereine"), QString()),
                item(QStringLiteral("Flurstücke"), QString()),
            }),
        sub(QStringLiteral("Daten importieren..."), {item(QStringLiteral("WUP-Import"), QStringLiteral("TfWUPImport"))}),
        sub(QStringLiteral("XML-Pakete ..."),
            {
                item(QStringLiteral("XML-Paket-Export"), QStringLiteral("TfXMLExport")),
                item(QStringLiteral("XML-Paket-Import"), QStringLiteral("TfXMLImport")),
                item(QStringLiteral("XML-Paketverwaltung"), QStringLiteral("TfXMLPackages")),
            }),
        journals,
        sub(QStringLiteral("&Report-Verwaltung ..."),
            {
                item(QStringLiteral("Report-Zuordnung (empfohlen)"), QStringLiteral("TfFR_Reports")),
                item(QStringLiteral("&XML-Reportdateien (Expertenmodus)"), QStringLiteral("cmd:ReportDesigner")),
                item(QStringLiteral("letzte temporäre Druckdaten"), MainKeys::TempPrintData),
            }),
        sep(),
        item(QStringLiteral("Alle Gittereinstellungen löschen"), QStringLiteral("cmd:GittereinstellungenLoeschen")),
        item(QStringLiteral("Individuelle Einstellungen löschen"), QStringLiteral("cmd:IndividuelleEinstellungenLoeschen")),
        item(QStringLiteral("Standard-Einstellungen übernehmen"), MainKeys::DefaultSettings),
        sep(),
        item(QStringLiteral("WindowsVersion"), MainKeys::SystemVersion),
        item(QStringLiteral("&Zeige Programmparameter"), QStringLiteral("TfParameter")),
        item(QStringLiteral("QEL_DB.INI"), MainKeys::ConnectionFile),
        item(QStringLiteral("Protokoll anzeigen"), MainKeys::Protocol),
    };
}

std::vector<MenuNode> helpMenu()
{
    // Remote support is hidden but keeps its MainKeys key in AllMenuKeys.
    MenuNode remote = hidden(item(QStringLiteral("Fernwartung (optional)"), MainKeys::RemoteSupport));
    return {
        item(QStringLiteral("Handbuch"), MainKeys::Manual),
        item(QStringLiteral("Update-Infos"), MainKeys::UpdateInfo),
        item(QStringLiteral("Nach Updates suchen"), MainKeys::UpdateQuery),
        item(QStringLiteral("Wer kann helfen?"), MainKeys::Contacts),
        remote,
        sep(),
        item(QStringLiteral("In&fo..."), QStringLiteral("TAboutBox")),
        sub(QStringLiteral("Datenbank-Struktur"),
            {
                item(QStringLiteral("Haupdatenbank (Stammdaten)"), QStringLiteral("cmd:DBInfoS")),
                item(QStringLiteral("FIBU-Datenbank"), QStringLiteral("cmd:DBInfoF")),
                item(QStringLiteral("Objekt-Datenbank"), QStringLiteral("cmd:DBInfoO")),
            }),
    };
}

std::vector<MenuNode> bookkeepingEvaluations()
{
    // The builder sits in the anonymous namespace, so BookkeepingToolbar is its only user. Every
    // leaf is a fibu entry with a "fibu:" key. The entries of each of the two comparison submenus
    // differ only in the key suffix, "-" or "1".
    return {
        fibu(QStringLiteral("Kassenbuch"), QStringLiteral("fibu:Kassenbuch")),
        fibu(QStringLiteral("Kontoauszug"), QStringLiteral("fibu:Kontoauszug")),
        sub(QStringLiteral("Einnahmen / Überschuss ..."),
            {
                fibu(QStringLiteral("Liste 1"), QStringLiteral("fibu:EAUEListe")),
                fibu(QStringLiteral("Liste 2"), QStringLiteral("fibu:EAUEListe2")),
            }),
        sub(QStringLiteral("Ein.-Ausg.-Gegenüberstellung ..."),
            {
                fibu(QStringLiteral("Standard"), QStringLiteral("fibu:EAGegenueberlist_unpaar:-")),
                fibu(QStringLiteral("Variante 1"), QStringLiteral("fibu:EAGegenueberlist_unpaar:1")),
            }),
        sub(QStringLiteral("Ein.-Ausg.-Gegenüberst. (nur f. paarige Kontenstruktur) ..."),
            {
                fibu(QStringLiteral("Standard"), QStringLiteral("fibu:EAGegenueberList:-")),
                fibu(QStringLiteral("Variante 1"), QStringLiteral("fibu:EAGegenueberList:1")),
            }),
        fibu(QStringLiteral("Summen- u. Saldenliste"), QStringLiteral("fibu:SummenSaldenListe")),
        fibu(QStringLiteral("Vermögenswerte"), QStringLiteral("fibu:VermoegensListe")),
        fibu(QStringLiteral("Jahresbericht (kurz)"), QStringLiteral("fibu:Jahresbericht_Kurz")),
    };
}

// Walks depth first in tree order and appends each non-empty leaf key once; a node with children
// contributes only its children's keys. For example, TfVerband sits in the file menu and in
// GeneralToolbar: it is added at its file-menu place and skipped later.
void collectKeys(const std::vector<MenuNode>& nodes, QStringList& keys)
{
    for (const MenuNode& n : nodes) {
        if (n.separator)
            continue;
        if (!n.children.empty()) {
            collectKeys(n.children, keys);
            continue;
        }
        // contains keeps the first place of a duplicate, so the order of the result follows the
        // first tree that uses a key. The search is linear over the growing list.
        if (!n.key.isEmpty() && !keys.contains(n.key))
            keys << n.key;
    }
}

} // namespace

std::vector<MenuNode> MainMenuTree()
{
    // Built before the list so it can pass MenuIds::Bookkeeping as its id, in the same way that
    // the test submenu passes MenuIds::TestMenu.
    MenuNode bookkeeping = sub(QStringLiteral("B&uchhaltung"), bookkeepingMenu(), MenuIds::Bookkeeping);
    // The test submenu is hidden as a whole, yet its Crosstable key still reaches AllMenuKeys. Its
    // Reports entry has an empty key and is left out.
    MenuNode test = hidden(sub(QStringLiteral("Test"),
                               {
                                   item(QStringLiteral("Reports"), QString()),
                                   item(QStringLiteral("Crosstable"), QStringLiteral("cmd:Crosstable")),
                               },
                               MenuIds::TestMenu));
    // Nine top-level nodes in this order. The last one is a leaf, not a submenu, and shares
    // MainKeys::Exit with the file menu.
    return {
        sub(QStringLiteral("&Dateien"), fileMenu()),
        sub(QStringLiteral("&Bearbeiten"), editMenu()),
        bookkeeping,
        sub(QStringLiteral("Auswertungen"), reportsMenu()),
        sub(QStringLiteral("&Recherchen"), researchMenu()),
        sub(QStringLiteral("&Extras"), extrasMenu()),
        test,
        sub(QStringLiteral("&Hilfe"), helpMenu()),
        item(QStringLiteral("Beenden"), MainKeys::Exit),
    };
}

std::vector<MenuNode> GeneralToolbar()
{
    // Repeats many file-menu keys. Only this toolbar has the window-arrangement keys Cascade,
    // TileHorizontal and TileVertical. Its XML submenu adds "Briefkasten leeren", which the Extras
    // XML submenu lacks, and the submenu passes no id.
    return {
        item(QStringLiteral("Verband"), QStringLiteral("TfVerband")),
        item(QStringLiteral("Stammdaten"), QStringLiteral("TfStammdaten")),
        item(QStringLiteral("Kostenarten"), QStringLiteral("TfKostenarten")),
        fibu(QStringLiteral("Rechnungen"), QStringLiteral("TfRechnungen")),
        item(QStringLiteral("Überweisungen"), QStringLiteral("TfUebWList")),
        item(QStringLiteral("Verpächter"), QStringLiteral("TfVerpacht")),
        item(QStringLiteral("Flurstücke"), QStringLiteral("TfFlurstuecke")),
        item(QStringLiteral("Aktueller Verein"), MainKeys::CurrentClub),
        item(QStringLiteral("Vereine"), QStringLiteral("TfVereine")),
        item(QStringLiteral("Mitglieder"), QStringLiteral("TfMitglieder")),
        item(QStringLiteral("Parzellen"), QStringLiteral("TfParzellen")),
        sep(),
        item(QStringLiteral("Überlappend"), MainKeys::Cascade),
        item(QStringLiteral("Horizontal anordnen"), MainKeys::TileHorizontal),
        item(QStringLiteral("Vertikal anordnen"), MainKeys::TileVertical),
        sep(),
        item(QStringLiteral("Einstellungen"), QStringLiteral("TfOptions")),
        item(QStringLiteral("Backup"), MainKeys::Backup),
        sub(QStringLiteral("XML-Pakete"),
            {
                item(QStringLiteral("XML-Paket-Export"), QStringLiteral("TfXMLExport")),
                item(QStringLiteral("XML-Paket-Import"), QStringLiteral("TfXMLImport")),
                sep(),
                item(QStringLiteral("Briefkasten leeren"), QStringLiteral("cmd:BriefkastenLeeren")),
            }),
        item(QStringLiteral("Handbuch"), MainKeys::Manual),
        sep(),
        item(QStringLiteral("Beenden"), MainKeys::Exit),
    };
}

std::vector<MenuNode> BookkeepingToolbar()
{
    // Every leaf is a fibu entry, including those inside the evaluations submenu. TfFibuStammdaten
    // and TfAnlagen appear only here. The submenu passes an empty id only to reach the hint
    // parameter.
    return {
        fibu(QStringLiteral("Buchvorgaben"), QStringLiteral("TfFibuStammdaten")),
        fibu(QStringLiteral("Kontenübersicht"), QStringLiteral("TfKonten")),
        fibu(QStringLiteral("Buchungsjournal"), QStringLiteral("TfBuchungen")),
        fibu(QStringLiteral("Geschäftsbuchungen"), QStringLiteral("TfBuStapel")),
        fibu(QStringLiteral("Anlagen"), QStringLiteral("TfAnlagen")),
        fibu(QStringLiteral("FiBuOptions"), QStringLiteral("TfFibuOptions")),
        fibu(QStringLiteral("EA/-Listendefinistion"), QStringLiteral("TfEALDef")),
        sub(QStringLiteral("&Auswertungen"), bookkeepingEvaluations(), QString(),
            QStringLiteral("Auswertungen|Auswertungen der Buchhaltung")),
    };
}

QStringList AllMenuKeys()
{
    // The main menu comes first and the two toolbars after it, so a key shared with a toolbar
    // keeps its place from the menu.
    QStringList keys;
    collectKeys(MainMenuTree(), keys);
    collectKeys(GeneralToolbar(), keys);
    collectKeys(BookkeepingToolbar(), keys);
    return keys;
}

QStringList InsuranceFromChargesKeys()
{
    // These must match the keys of the three reportsMenu entries labelled "aus Sollst." character
    // for character; nothing in this code checks that they do.
    return {QStringLiteral("print:LaubenUnfallVersListe:-:S"), QStringLiteral("print:LaubenUnfallVersListe:V:S"),
            QStringLiteral("print:MitgliederVersicherungenSollSt")};
}

QStringList PassiveWorkHourKeys()
{
    // The four passive entries of workHourEntries for modes G and F: the prefix, the mode, the
    // order M or P, then ":P".
    return {QStringLiteral("print:Pflichtstunden:G:M:P"), QStringLiteral("print:Pflichtstunden:G:P:P"),
            QStringLiteral("print:Pflichtstunden:F:M:P"), QStringLiteral("print:Pflichtstunden:F:P:P")};
}

QStringList ClubSyncKinds()
{
    // Six form keys, each also a leaf key in both fileMenu and GeneralToolbar.
    return {QStringLiteral("TfFlurstuecke"), QStringLiteral("TfMitglieder"), QStringLiteral("TfParzellen"),
            QStringLiteral("TfVerpacht"),    QStringLiteral("TfRechnungen"), QStringLiteral("TfVereine")};
}

} // namespace qel
