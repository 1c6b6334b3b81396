/*
 * Names every key of the program's settings as a constexpr Setting, which pairs a section with a
 * key name, and lists all of them in one array. The views point at string literals, which last for
 * the whole program, so a Setting can be copied, stored or built at compile time without owning
 * its text. Readers convert a key to QString through sectionName and keyName when an API needs
 * one. The array lets code walk every key in a fixed order, for example to register each one. The
 * keys fall into the sections QEL, GRID, FIBU, DTAUS and SEPA.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace qel {

// A key of the program's settings: its section and name. Every key is spelled once, below; the
// registration (SettingsKeys.cpp, with type, scope and default) and every reader use these.
struct Setting {
    // The section the key belongs to. Many keys share the same section text, so a key is
    // identified only by section and name together.
    QStringView section;
    // The key name within its section, spelled exactly as it is stored.
    QStringView name;

    // Each call builds a new owning QString from the view.
    QString sectionName() const { return section.toString(); }
    QString keyName() const { return name.toString(); }
};

namespace Settings {

// Section QEL holds the largest group, from here to LVVERSDB. Each constant is named like its key
// wherever that spelling is a valid C++ identifier.
inline constexpr Setting SHOWUPDATES{u"QEL", u"SHOWUPDATES"};
// The u"" texts are what existing files hold. Renaming a constant changes nothing on disk, but
// changing its text would leave values stored under the old name unread.
inline constexpr Setting AKTVERSION{u"QEL", u"AKTVERSION"};
inline constexpr Setting BACKUPFILE{u"QEL", u"BACKUPFILE"};
inline constexpr Setting LAND{u"QEL", u"LAND"};
inline constexpr Setting LAND1{u"QEL", u"LAND1"};
inline constexpr Setting LAND2{u"QEL", u"LAND2"};
inline constexpr Setting WORDPROC{u"QEL", u"WORDPROC"};
inline constexpr Setting SBVORLAGE{u"QEL", u"SBVORLAGE"};
inline constexpr Setting ZAHLART{u"QEL", u"ZAHLART"};
inline constexpr Setting ZAHLMODUS{u"QEL", u"ZAHLMODUS"};
inline constexpr Setting VBRE_FLLIST{u"QEL", u"VBRE_FLLIST"};
inline constexpr Setting ACTCURR{u"QEL", u"ACTCURR"};
inline constexpr Setting ZUSATZABS{u"QEL", u"ZUSATZABS"};
inline constexpr Setting DOTDIR{u"QEL", u"DOTDIR"};
inline constexpr Setting XMLDIR{u"QEL", u"XMLDIR"};
inline constexpr Setting RE_BANK_X{u"QEL", u"RE_BANK_X"};
inline constexpr Setting BEREICH_IN_RECHN{u"QEL", u"BEREICH_IN_RECHN"};
inline constexpr Setting CHECK_MNR{u"QEL", u"CHECK_MNR"};
inline constexpr Setting AUTOBACKUP{u"QEL", u"AUTOBACKUP"};
inline constexpr Setting SBACKUPDIR{u"QEL", u"SBACKUPDIR"};
inline constexpr Setting SAUTOBACKUPDIR{u"QEL", u"SAUTOBACKUPDIR"};
inline constexpr Setting BACKUPCOUNT{u"QEL", u"BACKUPCOUNT"};
inline constexpr Setting BACKUPINTERVALL{u"QEL", u"BACKUPINTERVALL"};
inline constexpr Setting AUTOBACKUPMODE{u"QEL", u"AUTOBACKUPMODE"};
inline constexpr Setting AUTOFIBUALL{u"QEL", u"AUTOFIBUALL"};
inline constexpr Setting USERDIR{u"QEL", u"USERDIR"};
inline constexpr Setting EXPORTDIR{u"QEL", u"EXPORTDIR"};
inline constexpr Setting LID_VE{u"QEL", u"LID_VE"};
inline constexpr Setting STATUSPROTO{u"QEL", u"STATUSPROTO"};
inline constexpr Setting AUTOMNR{u"QEL", u"AUTOMNR"};
inline constexpr Setting NEWPAGEV{u"QEL", u"NEWPAGEV"};
inline constexpr Setting AUTOVEREIN{u"QEL", u"AUTOVEREIN"};
inline constexpr Setting VE_FIBU{u"QEL", u"VE_FIBU"};
inline constexpr Setting LWABLESUNG{u"QEL", u"LWABLESUNG"};
inline constexpr Setting LEABLESUNG{u"QEL", u"LEABLESUNG"};
inline constexpr Setting FR_FILECACHE{u"QEL", u"FR_FILECACHE"};
inline constexpr Setting PFLICHST_PASSIV{u"QEL", u"PFLICHST_PASSIV"};
inline constexpr Setting MY_EMAIL{u"QEL", u"MY_EMAIL"};
inline constexpr Setting SMTPSERVER{u"QEL", u"SMTPSERVER"};
inline constexpr Setting SMTPUSER{u"QEL", u"SMTPUSER"};
inline constexpr Setting SMTPPW{u"QEL", u"SMTPPW"};
inline constexpr Setting SMTPAUTH{u"QEL", u"SMTPAUTH"};
inline constexpr Setting POPSERVER{u"QEL", u"POPSERVER"};
inline constexpr Setting POPPW{u"QEL", u"POPPW"};
inline constexpr Setting POPMODUS{u"QEL", u"POPMODUS"};
inline constexpr Setting POPPORT{u"QEL", u"POPPORT"};
// Declaration order does not group related keys. All keeps this same order, and that is the order
// registration sees.
inline constexpr Setting SMTPPORT{u"QEL", u"SMTPPORT"};
inline constexpr Setting POPINTERVALL{u"QEL", u"POPINTERVALL"};
inline constexpr Setting SMTPEMPFBEST{u"QEL", u"SMTPEMPFBEST"};
inline constexpr Setting SMTPPLAIN{u"QEL", u"SMTPPLAIN"};
inline constexpr Setting POPPLAIN{u"QEL", u"POPPLAIN"};
inline constexpr Setting SMTPCAFILE{u"QEL", u"SMTPCAFILE"};
inline constexpr Setting POPCAFILE{u"QEL", u"POPCAFILE"};
inline constexpr Setting MAILTEXT{u"QEL", u"MAILTEXT"};
inline constexpr Setting REFILTER_OP{u"QEL", u"REFILTER_OP"};
inline constexpr Setting REFILTER_ZD{u"QEL", u"REFILTER_ZD"};
inline constexpr Setting REFILTER_NR{u"QEL", u"REFILTER_NR"};
inline constexpr Setting MPJOURNALE{u"QEL", u"MPJOURNALE"};
// "$" is not allowed in a C++ identifier, so the constants for X$1 and X$2 get other names while
// the stored names keep the "$".
inline constexpr Setting X_DOLLAR_1{u"QEL", u"X$1"};
inline constexpr Setting X_DOLLAR_2{u"QEL", u"X$2"};
inline constexpr Setting FORMFAKTOR{u"QEL", u"FORMFAKTOR"};
inline constexpr Setting OHNEREKOPF{u"QEL", u"OHNEREKOPF"};
inline constexpr Setting EMBEDDEDFONTS{u"QEL", u"EMBEDDEDFONTS"};
inline constexpr Setting GIROCODE{u"QEL", u"GIROCODE"};
inline constexpr Setting GIROSCALE{u"QEL", u"GIROSCALE"};
inline constexpr Setting GIROPFIX{u"QEL", u"GIROPFIX"};
inline constexpr Setting IDVEMAN{u"QEL", u"IDVEMAN"};
inline constexpr Setting WASSER_JA{u"QEL", u"WASSER_JA"};
inline constexpr Setting STROM_JA{u"QEL", u"STROM_JA"};
inline constexpr Setting UNFALL_JA{u"QEL", u"UNFALL_JA"};
inline constexpr Setting HAFTPFLICHT_JA{u"QEL", u"HAFTPFLICHT_JA"};
inline constexpr Setting RECHTSSCHUTZ_JA{u"QEL", u"RECHTSSCHUTZ_JA"};
inline constexpr Setting RENR_MIT_MANDNR{u"QEL", u"RENR_MIT_MANDNR"};
inline constexpr Setting HINTHIDE{u"QEL", u"HINTHIDE"};
inline constexpr Setting PREVIEWWIDTH{u"QEL", u"PREVIEWWIDTH"};
inline constexpr Setting PREVIEWHIGHT{u"QEL", u"PREVIEWHIGHT"};
inline constexpr Setting PREVIEWMAX{u"QEL", u"PREVIEWMAX"};
inline constexpr Setting SERVICEMODE{u"QEL", u"SERVICEMODE"};
inline constexpr Setting LVVERSDB{u"QEL", u"LVVERSDB"};
// From here to FONTSIZE the keys are in section GRID.
inline constexpr Setting ODDCOL{u"GRID", u"ODDCOL"};
inline constexpr Setting EVCOL{u"GRID", u"EVCOL"};
inline constexpr Setting MARKCOL{u"GRID", u"MARKCOL"};
inline constexpr Setting ARCHCOL{u"GRID", u"ARCHCOL"};
inline constexpr Setting ROWLINES{u"GRID", u"ROWLINES"};
inline constexpr Setting COLLINES{u"GRID", u"COLLINES"};
inline constexpr Setting FILTERLINES{u"GRID", u"FILTERLINES"};
inline constexpr Setting FONTSIZE{u"GRID", u"FONTSIZE"};
// Section FIBU runs from here to FKRBUCHV.
inline constexpr Setting AUTOBNR{u"FIBU", u"AUTOBNR"};
inline constexpr Setting FIBUON{u"FIBU", u"FIBUON"};
inline constexpr Setting BELKONTO{u"FIBU", u"BELKONTO"};
inline constexpr Setting GELDKO{u"FIBU", u"GELDKO"};
inline constexpr Setting BRUTTOON{u"FIBU", u"BRUTTOON"};
inline constexpr Setting FIBUACCESS{u"FIBU", u"FIBUACCESS"};
inline constexpr Setting FKVST{u"FIBU", u"FKVST"};
inline constexpr Setting FKUST{u"FIBU", u"FKUST"};
inline constexpr Setting GWGMWSTPROZ{u"FIBU", u"GWGMWSTPROZ"};
inline constexpr Setting FKDVJ{u"FIBU", u"FKDVJ"};
inline constexpr Setting FKABS{u"FIBU", u"FKABS"};
inline constexpr Setting FKKAS{u"FIBU", u"FKKAS"};
inline constexpr Setting FKRBUCH{u"FIBU", u"FKRBUCH"};
inline constexpr Setting FKNEUT{u"FIBU", u"FKNEUT"};
inline constexpr Setting KCURR{u"FIBU", u"KCURR"};
inline constexpr Setting KMWST{u"FIBU", u"KMWST"};
inline constexpr Setting KER{u"FIBU", u"KER"};
inline constexpr Setting KAR{u"FIBU", u"KAR"};
inline constexpr Setting KGT{u"FIBU", u"KGT"};
inline constexpr Setting KK{u"FIBU", u"KK"};
inline constexpr Setting BK{u"FIBU", u"BK"};
inline constexpr Setting GWG{u"FIBU", u"GWG"};
inline constexpr Setting VORNULL{u"FIBU", u"VORNULL"};
inline constexpr Setting WUPFIBUPATH{u"FIBU", u"WUPFIBUPATH"};
inline constexpr Setting LASTGK{u"FIBU", u"LASTGK"};
inline constexpr Setting BUSCHEMA{u"FIBU", u"BUSCHEMA"};
inline constexpr Setting FKABSV{u"FIBU", u"FKABSV"};
inline constexpr Setting FKRBUCHV{u"FIBU", u"FKRBUCHV"};
// The two keys of section DTAUS.
inline constexpr Setting DTAUSFILE{u"DTAUS", u"DTAUSFILE"};
inline constexpr Setting DTAUSPROTOFILE{u"DTAUS", u"DTAUSPROTOFILE"};
// The remaining keys, in section SEPA.
inline constexpr Setting SEPADIR{u"SEPA", u"SEPADIR"};
inline constexpr Setting SEPALFILE{u"SEPA", u"SEPALFILE"};
inline constexpr Setting SEPAGFILE{u"SEPA", u"SEPAGFILE"};
inline constexpr Setting SEPAON{u"SEPA", u"SEPAON"};
inline constexpr Setting OBIC{u"SEPA", u"OBIC"};
// A new key needs a constant here and an entry in All with All's size raised to match. A list
// longer than the size does not compile. A size larger than the list leaves trailing Settings
// whose views are empty.
inline constexpr Setting SEPAFORMAT{u"SEPA", u"SEPAFORMAT"};

// Every key above, in registration order.
inline constexpr std::array<Setting, 123> All = {
    SHOWUPDATES, AKTVERSION, BACKUPFILE, LAND, LAND1, LAND2, WORDPROC, SBVORLAGE, ZAHLART,
    ZAHLMODUS, VBRE_FLLIST, ACTCURR, ZUSATZABS, DOTDIR, XMLDIR, RE_BANK_X, BEREICH_IN_RECHN,
    CHECK_MNR, AUTOBACKUP, SBACKUPDIR, SAUTOBACKUPDIR, BACKUPCOUNT, BACKUPINTERVALL, AUTOBACKUPMODE,
    AUTOFIBUALL, USERDIR, EXPORTDIR, LID_VE, STATUSPROTO, AUTOMNR, NEWPAGEV, AUTOVEREIN, VE_FIBU,
    LWABLESUNG, LEABLESUNG, FR_FILECACHE, PFLICHST_PASSIV, MY_EMAIL, SMTPSERVER, SMTPUSER, SMTPPW,
    SMTPAUTH, POPSERVER, POPPW, POPMODUS, POPPORT, SMTPPORT, POPINTERVALL, SMTPEMPFBEST, SMTPPLAIN,
    POPPLAIN, SMTPCAFILE, POPCAFILE, MAILTEXT, REFILTER_OP, REFILTER_ZD, REFILTER_NR, MPJOURNALE,
    X_DOLLAR_1, X_DOLLAR_2, FORMFAKTOR, OHNEREKOPF, EMBEDDEDFONTS, GIROCODE, GIROSCALE, GIROPFIX,
    IDVEMAN, WASSER_JA, STROM_JA, UNFALL_JA, HAFTPFLICHT_JA, RECHTSSCHUTZ_JA, RENR_MIT_MANDNR,
    HINTHIDE, PREVIEWWIDTH, PREVIEWHIGHT, PREVIEWMAX, SERVICEMODE, LVVERSDB, ODDCOL, EVCOL, MARKCOL,
    ARCHCOL, ROWLINES, COLLINES, FILTERLINES, FONTSIZE, AUTOBNR, FIBUON, BELKONTO, GELDKO, BRUTTOON,
    FIBUACCESS, FKVST, FKUST, GWGMWSTPROZ, FKDVJ, FKABS, FKKAS, FKRBUCH, FKNEUT, KCURR, KMWST, KER,
    KAR, KGT, KK, BK, GWG, VORNULL, WUPFIBUPATH, LASTGK, BUSCHEMA, FKABSV, FKRBUCHV, DTAUSFILE,
    DTAUSPROTOFILE, SEPADIR, SEPALFILE, SEPAGFILE, SEPAON, OBIC, SEPAFORMAT,
};

} // namespace Settings
} // namespace qel
