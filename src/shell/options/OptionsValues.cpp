/*
 * Maps the settings dialog's values (OptionsValues) to the settings store through one table of
 * bindings. Each binding names the store section and key, a Kind and a pointer to the
 * OptionsValues member. The Kind decides both the member's type and the conversions in each
 * direction. LoadOptionsValues reads every key into dialog form. StoreOptionsValues first checks
 * all number fields with CheckOptionsValues and only then writes each key in store form, so a bad
 * number writes nothing. OptionsKeys lists the keys in table order.
 */
#include "shell/options/OptionsValues.h"

#include "foundation/core/Error.h"
#include "foundation/settings/Storage.h"

#include <climits>
#include <cmath>
#include <variant>

namespace qel {

namespace {

// Text, Folder, ServerFolder, BackupName, Code, MailText and Number bind QString members, Flag
// binds a bool, Choice and Colour an int, and Float a double. If a binding's member type does not
// match its Kind, std::get throws std::bad_variant_access.
enum class Kind {
    Text,       // as typed
    Folder,     // trailing delimiter unless empty
    ServerFolder, // the same with the database server's delimiter
    BackupName, // empty becomes "QEL"
    Code,       // first letter in capitals
    MailText,   // memo lines each followed by "#"
    Number,     // whole number checked against a range
    Flag,
    Choice,     // item index
    Colour,
    Float       // one decimal
};

using Member = std::variant<QString OptionsValues::*, bool OptionsValues::*, int OptionsValues::*,
                            double OptionsValues::*>;

// Describes one setting: where it lives in the store, how it is converted and which member holds
// it. minimum and maximum are used only for Kind::Number, and their defaults allow 0 to INT_MAX.
struct Binding {
    const char* section;
    const char* key;
    Kind kind;
    Member member;
    const char* caption = nullptr; // number fields: the label the error message names
    int minimum = 0;
    int maximum = INT_MAX;
};

// The largest TCP port number; the port rows also require at least 1.
constexpr int kMaxPort = 65535;

const std::vector<Binding>& bindings()
{
    using V = OptionsValues;
    // Built once on first use. The order here is the order of reading, writing and OptionsKeys. A
    // new setting needs one row whose member type fits its Kind.
    static const std::vector<Binding> table = {
        {"QEL", "USERDIR", Kind::Folder, &V::userDir},
        {"QEL", "DOTDIR", Kind::Folder, &V::dotDir},
        {"QEL", "XMLDIR", Kind::Folder, &V::xmlDir},
        {"QEL", "EXPORTDIR", Kind::Folder, &V::exportDir},

        {"QEL", "SMTPSERVER", Kind::Text, &V::smtpServer},
        {"QEL", "SMTPUSER", Kind::Text, &V::smtpUser},
        {"QEL", "SMTPPW", Kind::Text, &V::smtpPassword},
        {"QEL", "SMTPPORT", Kind::Number, &V::smtpPort, "Port (E-Mail Versenden)", 1, kMaxPort},
        {"QEL", "SMTPAUTH", Kind::Flag, &V::smtpAuth},
        {"QEL", "SMTPEMPFBEST", Kind::Flag, &V::smtpReceipt},
        {"QEL", "SMTPPLAIN", Kind::Flag, &V::smtpPlain},
        {"QEL", "SMTPCAFILE", Kind::Text, &V::smtpCaFile},
        {"QEL", "MAILTEXT", Kind::MailText, &V::mailText},

        {"QEL", "POPSERVER", Kind::Text, &V::popServer},
        {"QEL", "POPPW", Kind::Text, &V::popPassword},
        {"QEL", "MY_EMAIL", Kind::Text, &V::myEmail},
        {"QEL", "POPPORT", Kind::Number, &V::popPort, "Port (E-Mail Empfangen)", 1, kMaxPort},
        {"QEL", "POPMODUS", Kind::Choice, &V::popMode},
        {"QEL", "POPINTERVALL", Kind::Number, &V::popInterval, "Zyklische Abfrage Postfach in Minuten"},
        {"QEL", "POPPLAIN", Kind::Flag, &V::popPlain},
        {"QEL", "POPCAFILE", Kind::Text, &V::popCaFile},

        {"QEL", "BACKUPFILE", Kind::BackupName, &V::backupFile},
        {"QEL", "SBACKUPDIR", Kind::ServerFolder, &V::backupDir},
        {"QEL", "AUTOBACKUP", Kind::Flag, &V::autoBackup},
        {"QEL", "AUTOBACKUPMODE", Kind::Choice, &V::autoBackupMode},
        {"QEL", "BACKUPINTERVALL", Kind::Number, &V::backupInterval, "Intervall in Minuten"},
        {"QEL", "BACKUPCOUNT", Kind::Number, &V::backupCount, "Maximale Anzahl gespeicherter Sicherungsdateien"},
        {"QEL", "SAUTOBACKUPDIR", Kind::ServerFolder, &V::autoBackupDir},
        {"QEL", "AUTOFIBUALL", Kind::Flag, &V::autoFibuAll},

        {"GRID", "ODDCOL", Kind::Colour, &V::oddColor},
        {"GRID", "EVCOL", Kind::Colour, &V::evenColor},
        {"GRID", "MARKCOL", Kind::Colour, &V::markColor},
        {"GRID", "ARCHCOL", Kind::Colour, &V::archColor},
        {"GRID", "ROWLINES", Kind::Flag, &V::rowLines},
        {"GRID", "COLLINES", Kind::Flag, &V::colLines},
        {"GRID", "FILTERLINES", Kind::Flag, &V::filterLines},
        {"GRID", "FONTSIZE", Kind::Number, &V::fontSize, "Schriftgröße in Pixel"},
        {"QEL", "FORMFAKTOR", Kind::Number, &V::formFactor, "Prozentuale Formgröße"},

        {"DTAUS", "DTAUSFILE", Kind::Text, &V::dtausFile},
        {"DTAUS", "DTAUSPROTOFILE", Kind::Text, &V::dtausProtoFile},
        {"SEPA", "SEPADIR", Kind::Text, &V::sepaDir},
        {"SEPA", "SEPALFILE", Kind::Text, &V::sepaLFile},
        {"SEPA", "SEPAGFILE", Kind::Text, &V::sepaGFile},
        {"SEPA", "SEPAON", Kind::Flag, &V::sepaOn},
        {"SEPA", "OBIC", Kind::Flag, &V::withoutBic},
        {"SEPA", "SEPAFORMAT", Kind::Text, &V::sepaFormat},

        {"QEL", "STATUSPROTO", Kind::Flag, &V::statusProto},
        {"QEL", "AUTOMNR", Kind::Flag, &V::autoMnr},
        {"QEL", "AUTOVEREIN", Kind::Flag, &V::autoVerein},
        {"QEL", "SERVICEMODE", Kind::Flag, &V::serviceMode},
        {"QEL", "WORDPROC", Kind::Text, &V::wordProc},
        {"QEL", "SBVORLAGE", Kind::Text, &V::sbVorlage},
        {"QEL", "HINTHIDE", Kind::Number, &V::hintHide, "Anzeigedauer Programm-Hinweise (Millisekunden)"},

        {"QEL", "ZUSATZABS", Kind::Flag, &V::zusatzAbs},
        {"QEL", "NEWPAGEV", Kind::Flag, &V::newPageV},
        {"QEL", "EMBEDDEDFONTS", Kind::Flag, &V::embeddedFonts},
        {"QEL", "OHNEREKOPF", Kind::Flag, &V::ohneReKopf},
        {"QEL", "RE_BANK_X", Kind::Flag, &V::reBankX},
        {"QEL", "FR_FILECACHE", Kind::Flag, &V::frFileCache},
        {"QEL", "PREVIEWMAX", Kind::Flag, &V::previewMax},
        {"QEL", "PREVIEWWIDTH", Kind::Number, &V::previewWidth, "Fensterbreite Vorschau (Pixel)"},
        {"QEL", "PREVIEWHIGHT", Kind::Number, &V::previewHeight, "Fensterhöhe Vorschau (Pixel)"},
        {"QEL", "BEREICH_IN_RECHN", Kind::Flag, &V::bereichInRechn},
        {"QEL", "VBRE_FLLIST", Kind::Flag, &V::vbReFlList},
        {"QEL", "GIROCODE", Kind::Flag, &V::giroCode},
        {"QEL", "GIROSCALE", Kind::Float, &V::giroScale},
        {"QEL", "GIROPFIX", Kind::Text, &V::giroPfix},

        {"QEL", "WASSER_JA", Kind::Flag, &V::wasserJa},
        {"QEL", "STROM_JA", Kind::Flag, &V::stromJa},
        {"QEL", "UNFALL_JA", Kind::Flag, &V::unfallJa},
        {"QEL", "HAFTPFLICHT_JA", Kind::Flag, &V::haftpflichtJa},
        {"QEL", "RECHTSSCHUTZ_JA", Kind::Flag, &V::rechtsschutzJa},
        {"QEL", "CHECK_MNR", Kind::Flag, &V::checkMnr},
        {"QEL", "ZAHLART", Kind::Code, &V::zahlArt},
        {"QEL", "ZAHLMODUS", Kind::Code, &V::zahlModus},

        {"QEL", "LAND", Kind::Text, &V::land},
        {"QEL", "LAND1", Kind::Text, &V::land1},
        {"QEL", "LAND2", Kind::Text, &V::land2},
        {"QEL", "ACTCURR", Kind::Text, &V::currency},
        {"QEL", "VE_FIBU", Kind::Flag, &V::veFibu},
        {"QEL", "IDVEMAN", Kind::Flag, &V::idVeMan},
        {"QEL", "RENR_MIT_MANDNR", Kind::Flag, &V::renrMitMandnr},

        {"QEL", "MPJOURNALE", Kind::Flag, &V::mpJournale},
        {"QEL", "PFLICHST_PASSIV", Kind::Flag, &V::pflichtPassiv},
    };
    return table;
}

template <typename T>
T& field(OptionsValues& values, const Binding& binding)
{
    // Picks the pointer-to-member of type T from the variant and applies it to values. T must be
    // the alternative the binding holds.
    return values.*std::get<T OptionsValues::*>(binding.member);
}

template <typename T>
const T& field(const OptionsValues& values, const Binding& binding)
{
    return values.*std::get<T OptionsValues::*>(binding.member);
}

// The table's section and key names are plain ASCII, so reading them as Latin-1 keeps them
// unchanged.
QString section(const Binding& b) { return QString::fromLatin1(b.section); }
QString key(const Binding& b) { return QString::fromLatin1(b.key); }

} // namespace

QString JoinMailText(const QString& memoText)
{
    // An empty memo stays empty rather than becoming "#".
    if (memoText.isEmpty())
        return {};
    QString joined;
    // Every line, the last included, gets a "#": "a\nb" becomes "a#b#".
    for (const QString& line : memoText.split(QLatin1Char('\n')))
        joined += line + QLatin1Char('#');
    return joined;
}

QString SplitMailText(const QString& stored)
{
    QString text = stored;
    // Reverses JoinMailText: "a#b#" first becomes "a\nb\n", and the chop below leaves "a\nb".
    text.replace(QLatin1Char('#'), QLatin1Char('\n'));
    // The last line's terminator is no line of its own.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString FolderSetting(const QString& folder, const QString& delimiter)
{
    // Either slash counts as a delimiter already present, whatever delimiter is asked for.
    // "backup" with "/" gives "backup/", and "backup\" stays as it is.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + delimiter;
}

QString FirstLetterCode(const QString& text)
{
    // Only the first character is kept: "bar" gives "B".
    return text.isEmpty() ? QString() : text.left(1).toUpper();
}

int NumberFieldValue(const QString& caption, const QString& text, int minimum, int maximum)
{
    bool ok = false;
    // Surrounding blanks are allowed, so " 25 " gives 25. Empty or non-numeric text clears the ok
    // flag and throws just like a value out of range.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw Error(QStringLiteral("Bei \"%1\" ist \"%2\" keine gültige Zahl (erlaubt: %3 bis %4).")
                        .arg(caption, text, QString::number(minimum), QString::number(maximum)));
    return value;
}

OptionsValues LoadOptionsValues(const TStorage& vars)
{
    OptionsValues values;
    for (const Binding& b : bindings()) {
        const Value stored = vars.ReadItem(section(b), key(b));
        switch (b.kind) {
        case Kind::Text:
        case Kind::Folder:
        case Kind::ServerFolder:
        case Kind::BackupName:
        case Kind::Code: field<QString>(values, b) = stored.toString(); break;
        case Kind::MailText: field<QString>(values, b) = SplitMailText(stored.toString()); break;
        // Number fields hold text in the dialog. Passing the stored value through int shows it in
        // plain numeric form.
        case Kind::Number: field<QString>(values, b) = QString::number(stored.toInt()); break;
        case Kind::Flag: field<bool>(values, b) = stored.toBool(); break;
        case Kind::Choice:
        case Kind::Colour: field<int>(values, b) = stored.toInt(); break;
        case Kind::Float: field<double>(values, b) = stored.toDouble(); break;
        }
    }
    return values;
}

void CheckOptionsValues(const OptionsValues& values)
{
    // Only Number bindings carry a range; every other kind is accepted as it is.
    for (const Binding& b : bindings()) {
        if (b.kind != Kind::Number)
            continue;
        try {
            NumberFieldValue(QString::fromUtf8(b.caption), field<QString>(values, b), b.minimum, b.maximum);
        } catch (const Error& e) {
            // The first failing field stops the check. The rethrown error adds that nothing was
            // saved, which holds because StoreOptionsValues calls this before any write.
            throw Error(e.message() + QStringLiteral("\nEs wurde nichts gespeichert."));
        }
    }
}

void StoreOptionsValues(TStorage& vars, const OptionsValues& values, const QString& serverDelimiter)
{
    // This must stay before the loop, so that writing starts only after every number field has
    // passed.
    CheckOptionsValues(values);
    for (const Binding& b : bindings()) {
        Value value;
        switch (b.kind) {
        case Kind::Text: value = field<QString>(values, b); break;
        // Local folders get FolderSetting's default delimiter; server folders, below, get the
        // database server's delimiter.
        case Kind::Folder: value = FolderSetting(field<QString>(values, b)); break;
        case Kind::ServerFolder: value = FolderSetting(field<QString>(values, b), serverDelimiter); break;
        case Kind::BackupName: {
            const QString name = field<QString>(values, b);
            value = name.isEmpty() ? QStringLiteral("QEL") : name;
            break;
        }
        case Kind::Code: value = FirstLetterCode(field<QString>(values, b)); break;
        case Kind::MailText: value = JoinMailText(field<QString>(values, b)); break;
        // No check is needed here: CheckOptionsValues above has already shown that each number
        // field parses and lies within its range.
        case Kind::Number: value = field<QString>(values, b).trimmed().toInt(); break;
        case Kind::Flag: value = field<bool>(values, b); break;
        case Kind::Choice:
        case Kind::Colour: value = field<int>(values, b); break;
        // Rounds to one decimal: 1.26 becomes 12.6, then 13, then 1.3.
        case Kind::Float: value = std::round(field<double>(values, b) * 10.0) / 10.0; break;
        }
        // Every binding is written, including values the user did not change.
        vars.WriteItem(section(b), key(b), value);
    }
}

QStringList OptionsKeys()
{
    QStringList keys;
    // Entries look like "QEL/USERDIR" or "GRID/ODDCOL".
    for (const Binding& b : bindings())
        keys << section(b) + QLatin1Char('/') + key(b);
    return keys;
}

} // namespace qel
