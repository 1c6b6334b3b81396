#pragma once

#include <QString>
#include <QStringList>

namespace qel {

class TStorage;

// Everything the settings dialog edits that lives in the settings store, as the dialog's
// controls hold it. Number fields keep the text the user typed; they are checked only when
// the values are stored. Keys in the comments; section QEL unless named.
struct OptionsValues {
    // Verzeichnisse
    QString userDir;   // USERDIR
    QString dotDir;    // DOTDIR
    QString xmlDir;    // XMLDIR
    QString exportDir; // EXPORTDIR

    // E-Mail Versenden
    QString smtpServer;   // SMTPSERVER
    QString smtpUser;     // SMTPUSER
    QString smtpPassword; // SMTPPW (kept in the owner-only secret file)
    QString smtpPort;     // SMTPPORT
    bool smtpAuth = false;    // SMTPAUTH
    bool smtpReceipt = false; // SMTPEMPFBEST
    bool smtpPlain = false;   // SMTPPLAIN: login without TLS allowed
    QString smtpCaFile;       // SMTPCAFILE
    QString mailText;         // MAILTEXT, one line per line of the memo

    // E-Mail Empfangen
    QString popServer;   // POPSERVER
    QString popPassword; // POPPW (secret file)
    QString myEmail;     // MY_EMAIL, also the mailbox user
    QString popPort;     // POPPORT
    int popMode = 2;     // POPMODUS: 0 at start, 1 cyclic, 2 manual
    QString popInterval; // POPINTERVALL (minutes)
    bool popPlain = false; // POPPLAIN
    QString popCaFile;     // POPCAFILE

    // Datensicherung
    QString backupFile;      // BACKUPFILE
    QString backupDir;       // SBACKUPDIR
    bool autoBackup = false; // AUTOBACKUP
    int autoBackupMode = 1;  // AUTOBACKUPMODE: 0 start, 1 end, 2 cyclic
    QString backupInterval;  // BACKUPINTERVALL
    QString backupCount;     // BACKUPCOUNT
    QString autoBackupDir;   // SAUTOBACKUPDIR
    bool autoFibuAll = true; // AUTOFIBUALL

    // Tabellen-Gitter (section GRID but FORMFAKTOR); colours as window-system numbers ($00BBGGRR)
    int oddColor = 0;   // ODDCOL
    int evenColor = 0;  // EVCOL
    int markColor = 0;  // MARKCOL
    int archColor = 0;  // ARCHCOL
    bool rowLines = true;    // ROWLINES
    bool colLines = true;    // COLLINES
    bool filterLines = true; // FILTERLINES
    QString fontSize;        // FONTSIZE
    QString formFactor;      // QEL/FORMFAKTOR

    // Lastschriften/Überweisungen
    QString dtausFile;      // DTAUS/DTAUSFILE
    QString dtausProtoFile; // DTAUS/DTAUSPROTOFILE
    QString sepaDir;        // SEPA/SEPADIR (stored as typed)
    QString sepaLFile;      // SEPA/SEPALFILE
    QString sepaGFile;      // SEPA/SEPAGFILE
    bool sepaOn = true;     // SEPA/SEPAON
    bool withoutBic = false; // SEPA/OBIC
    QString sepaFormat;     // SEPA/SEPAFORMAT ("aktuell" or "2009")

    // Sonstiges
    bool statusProto = false; // STATUSPROTO
    bool autoMnr = true;      // AUTOMNR
    bool autoVerein = true;   // AUTOVEREIN
    bool serviceMode = false; // SERVICEMODE
    QString wordProc;         // WORDPROC
    QString sbVorlage;        // SBVORLAGE
    QString hintHide;         // HINTHIDE (milliseconds)

    // Druckeinstellungen
    bool zusatzAbs = false;      // ZUSATZABS
    bool newPageV = false;       // NEWPAGEV
    bool embeddedFonts = false;  // EMBEDDEDFONTS
    bool ohneReKopf = false;     // OHNEREKOPF
    bool reBankX = true;         // RE_BANK_X
    bool frFileCache = false;    // FR_FILECACHE
    bool previewMax = false;     // PREVIEWMAX
    QString previewWidth;        // PREVIEWWIDTH
    QString previewHeight;       // PREVIEWHIGHT
    bool bereichInRechn = false; // BEREICH_IN_RECHN
    bool vbReFlList = false;     // VBRE_FLLIST
    bool giroCode = false;       // GIROCODE
    double giroScale = 0.8;      // GIROSCALE
    QString giroPfix;            // GIROPFIX

    // Voreinstellungen
    bool wasserJa = false;       // WASSER_JA
    bool stromJa = false;        // STROM_JA
    bool unfallJa = false;       // UNFALL_JA
    bool haftpflichtJa = false;  // HAFTPFLICHT_JA
    bool rechtsschutzJa = false; // RECHTSSCHUTZ_JA
    bool checkMnr = false;       // CHECK_MNR
    QString zahlArt;   // ZAHLART: the chosen text; stored as its first letter in capitals
    QString zahlModus; // ZAHLMODUS: likewise

    // Allgemein
    QString land, land1, land2; // LAND, LAND1, LAND2
    QString currency;           // ACTCURR
    bool veFibu = false;        // VE_FIBU
    bool idVeMan = false;       // IDVEMAN
    bool renrMitMandnr = false; // RENR_MIT_MANDNR

    // Datenbank
    bool mpJournale = false;     // MPJOURNALE
    bool pflichtPassiv = false;  // PFLICHST_PASSIV

    bool operator==(const OptionsValues&) const = default;
};

// Reads every field from the store (the keys must be registered).
OptionsValues LoadOptionsValues(const TStorage& vars);

// Checks every number field; throws qel::Error naming the first bad field (a text that is
// not a whole number, or one outside the field's range). Nothing is written by it.
void CheckOptionsValues(const OptionsValues& values);

// Checks the values (see CheckOptionsValues) and only then writes every field into the store
// (in memory; TStorage::Store writes it out): folders with a trailing delimiter unless empty
// (the backup folders, seen from the database server, with the server's delimiter),
// an empty backup name as "QEL", payment kind and interval as the first letter in capitals,
// the mail text as its lines each followed by "#". A bad number leaves the store untouched.
void StoreOptionsValues(TStorage& vars, const OptionsValues& values,
                        const QString& serverDelimiter = QStringLiteral("/"));

// The keys (section/name) StoreOptionsValues writes.
QStringList OptionsKeys();

// The mail text pattern as the store keeps it and back: lines each followed by "#".
QString JoinMailText(const QString& memoText);
QString SplitMailText(const QString& stored);

// A folder as stored: with a trailing delimiter (the given one unless the folder already ends
// in '/' or '\'); an empty folder stays empty.
QString FolderSetting(const QString& folder, const QString& delimiter = QStringLiteral("/"));

// The code of a choice as stored: the first letter of the text in capitals ("Überweisung" → "Ü").
QString FirstLetterCode(const QString& text);

// The strict conversion of a number field: the whole trimmed text must be a whole number
// within [minimum, maximum]; otherwise qel::Error names the field.
int NumberFieldValue(const QString& caption, const QString& text, int minimum, int maximum);

} // namespace qel
