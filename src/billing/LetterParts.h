#pragma once

#include "billing/GiroCodePayload.h"
#include "billing/InvoiceLevel.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Database; }
class TQELR;
class TStorage;

// What invoices and reminders read of the sender: the form set, the sender's own row and the
// board lines, and how they reach the letter's named objects.

// How invoices and reminders leave: "PV" collected into one preview, "PR" to the printer,
// "EF" one PDF file each.
enum class LetterOutput { Preview, Print, File };

// What a print asks the user. The windows answer through their dialogs, tests by script.
struct LetterQuestions {
    // The form chooser (club id, 0 for the federation; kind "R" invoices, "M" reminders):
    // the form name given with OK (may be empty), std::nullopt when cancelled.
    std::function<std::optional<QString>(int id, const QString& kind)> chooseForm;
    // The form of a print given none: the name chosen, or `standard` when the chooser is left
    // with OK and no name; std::nullopt when it is cancelled (or there is none to ask).
    std::optional<QString> chooseFormOr(int id, const QString& kind, const QString& standard) const
    {
        const std::optional<QString> chosen = chooseForm ? chooseForm(id, kind) : std::nullopt;
        if (!chosen)
            return std::nullopt;
        return chosen->trimmed().isEmpty() ? standard : *chosen;
    }
    // The print date ("Druckdatum"), shown with `date`; false when cancelled.
    std::function<bool(QDate& date)> askPrintDate;
};

// Sends the prepared pages to the printer (Print; the dialog only while `firstPrint`) or into
// the PDF file `pdfName` of PDF_Path, else the export folder (File); Preview leaves them.
// False when nothing went out: the printer dialog was cancelled, or the file could not be
// written (`error` says why). `file` is the file written.
bool deliverLetter(TQELR& reports, LetterOutput output, bool& firstPrint, const QString& pdfName, QString& file,
                   QString& error);

// The settings the letters follow (section QEL), read once per run; a store without the
// program's keys gives the defaults.
struct LetterSettings {
    bool zusatzAbs = false;      // ZUSATZABS: the sender's extra line
    bool areaInPlots = false;    // BEREICH_IN_RECHN
    bool giroCode = false;       // GIROCODE
    double giroScale = 0.8;      // GIROSCALE
    QString giroSuffix = QStringLiteral("APP"); // GIROPFIX
    bool leaseList = false;      // VBRE_FLLIST
};
LetterSettings readLetterSettings(const TStorage& settings);

// A form set of T_VE_REFORM (club letters) or T_VB_REFORM (federation letters).
struct LetterForm {
    bool found = false;
    QString formFile; // report name, upper case; empty: the standard definition
    QDate fixedDate;  // ZZIELDATUM
    int days = 0;     // ZZTAGE
    QByteArray logo;
    QString uzeichen, kopftext, fusstext, titel, zztext, lstext, abszeile;
    QString absender; // as stored (the form-set window keeps it as rich text)
};
// The form set of that name (upper case) and type ("R" invoice, "M1"/"M2" reminder) of the
// club `idVe` or of the federation.
LetterForm readLetterForm(db::Database& database, InvoiceLevel level, int idVe, const QString& formName,
                          const QString& type);

// Who sent an invoice and for which year its settings hold: a member invoice is the club's
// that sent it (ID_ABS; the member's club only when it names none, so a member who moved gets
// the old club's invoice from the old club), a federation invoice the federation's (0). The
// year is that of the invoice date (today's for an invoice that has none or is gone).
struct InvoiceSender {
    int idVe = 0;
    int year = 0;
};
InvoiceSender senderOfInvoice(db::Database& database, InvoiceLevel level, qint64 idRe);

// The sender: the club row of T_VEREINE or the row of T_VERBAND.
struct LetterSender {
    bool found = false;
    QString name; // VEREIN / VERBAND: the payee of the payment code
    QString street, plz, ort, zusatz;
    QString bank, blz, kto, bic, iban; // the club's account, the federation's first one
    QString taxNumber, creditorId, regNr;
    // "KGV Süd, Gartenweg 1, 01067 Dresden"
    QString oneLine() const;
};
LetterSender readLetterSender(db::Database& database, InvoiceLevel level, int idVe);

// The two board lines of the page footer ("Vorsitzender: Hans Meier, Tel. 123"): the first two
// active board members marked for the letters (ZB), by position; a second line equal to the
// first is empty. Club letters name the club's board, federation letters the federation's.
struct BoardLines {
    QString first, second;
};
BoardLines Get_VorstandZeilen(db::Database& database, InvoiceLevel level, int idVe);

// The sender block of the letter head and the one-line sender above the address.
struct SenderBlock {
    QString text;          // the block (rich text from the form, or lines of the sender row)
    bool fromForm = false; // the form's own block
    QString oneLine;
    QString extraLine;     // the sender's ZUSATZ (setting ZUSATZABS)
};
// `formOneLine`: the form's one-line sender wins (club invoices); `keepOneLine`: letterhead
// paper keeps the one-line sender (federation reminders).
SenderBlock senderBlock(const LetterForm& form, const LetterSender& sender, bool formOneLine, bool letterhead,
                        bool keepOneLineOnLetterhead, bool withExtraLine);

// The named objects both letters share: board lines, form texts, the sender's bank data,
// sender block, logo and page footer (both hidden on letterhead paper).
void setSenderObjects(TQELR& reports, const LetterForm& form, const LetterSender& sender, const SenderBlock& block,
                      const BoardLines& board, bool letterhead);

// Shows the band "Girofooter" with the code "GIROCODE" (zoomed by `zoom`) when `enabled` and
// the code can be made; hides both otherwise. Returns why there is no code, empty when it
// is printed or not asked for.
QString placeGiroCode(TQELR& reports, bool enabled, double zoom, const GiroCode& code);

} // namespace qel
