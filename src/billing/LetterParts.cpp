/*
 * Gathers what an invoice letter shows besides its positions and puts it into the report:
 * settings, a club's or the federation's form set, the sender's address and bank data, the board
 * lines, and the year and club behind an invoice. Each database read opens its own read-only
 * transaction and returns a default struct (found false) when no row comes. senderBlock combines
 * form and sender into the address texts. setSenderObjects and placeGiroCode write these and the
 * GiroCode into the report's memos and bands, and deliverLetter prints or exports the prepared
 * report.
 */
#include "billing/LetterParts.h"

#include "billing/InvoiceLetterRules.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/StatementScope.h"
#include "foundation/db/Transaction.h"
#include "foundation/core/Error.h"
#include "foundation/settings/Storage.h"
#include "payments/bank/Iban.h"
#include "reports/ReportFileNames.h"
#include "reports/TQELR.h"

namespace qel {

namespace {

// A column of the current row; empty when the query has no such column.
Value column(const db::ResultSet& rows, const char* name)
{
    // Looking up by name lets one reader serve select * on tables whose columns differ; a missing
    // column gives an empty Value instead of failing.
    const int index = rows.columnIndex(QString::fromLatin1(name));
    return index < 0 ? Value() : rows.value(index);
}

QString text(const db::ResultSet& rows, const char* name)
{
    return column(rows, name).toString().trimmed();
}

} // namespace

LetterSettings readLetterSettings(const TStorage& settings)
{
    LetterSettings s;
    // Each key is read on its own, so a missing setting keeps only its own default and the keys
    // after it are still read.
    const auto read = [&](const char* key, auto apply) {
        try {
            apply(settings.ReadItem(QStringLiteral("QEL"), QString::fromLatin1(key)));
        } catch (const Error&) {
            // not registered: the default stays
        }
    };
    read("ZUSATZABS", [&](const Value& v) { s.zusatzAbs = v.toBool(); });
    read("BEREICH_IN_RECHN", [&](const Value& v) { s.areaInPlots = v.toBool(); });
    read("GIROCODE", [&](const Value& v) { s.giroCode = v.toBool(); });
    read("GIROSCALE", [&](const Value& v) { s.giroScale = v.toDouble(); });
    read("GIROPFIX", [&](const Value& v) { s.giroSuffix = v.toString(); });
    read("VBRE_FLLIST", [&](const Value& v) { s.leaseList = v.toBool(); });
    return s;
}

LetterForm readLetterForm(db::Database& database, InvoiceLevel level, int idVe, const QString& formName,
                          const QString& type)
{
    LetterForm form;
    // Club form sets serve invoices to members, and the federation's (ID_VB 1) serve invoices to
    // clubs. Only the club query takes ID_VE, so the parameters are pushed in placeholder order.
    const bool club = level == InvoiceLevel::Member;
    // One name holds a set per type (the reminder name its M1 and its M2 set): the type is
    // always part of the look-up.
    const QString sql =
        club ? QStringLiteral("select * from T_VE_REFORM where ID_VE = ? and UPPER(FORMULAR) = ? and TYP = ? rows 1")
             : QStringLiteral("select * from T_VB_REFORM where ID_VB = 1 and UPPER(FORMULAR) = ? and TYP = ? rows 1");
    db::Params params;
    if (club)
        params.push_back(idVe);
    // Upper-cased to match UPPER(FORMULAR), so the name is found in whatever case it was stored.
    params.push_back(formName.toUpper());
    params.push_back(type);
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    db::ResultSet rows = db::statementIn(transaction, sql, owned).open(params);
    if (!rows.next())
        return form;
    form.found = true;
    form.formFile = text(rows, "FORMFILE").toUpper();
    form.fixedDate = column(rows, "ZZIELDATUM").toDate();
    form.days = column(rows, "ZZTAGE").toInt();
    form.logo = column(rows, "LOGO").toBytes();
    form.uzeichen = text(rows, "UZEICHEN");
    form.kopftext = column(rows, "KOPFTEXT").toString();
    form.fusstext = column(rows, "FUSSTEXT").toString();
    form.titel = text(rows, "TITEL");
    form.zztext = column(rows, "ZZTEXT").toString();
    form.lstext = column(rows, "LSTEXT").toString();
    form.abszeile = text(rows, "ABSZEILE");
    form.absender = withoutEmptyLines(column(rows, "ABSENDER").toString()).join(u'\n');
    return form;
}

InvoiceSender senderOfInvoice(db::Database& database, InvoiceLevel level, qint64 idRe)
{
    const bool member = level == InvoiceLevel::Member;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    // For a member invoice the sender club is the header's own ID_ABS, or the member's club when
    // that is null; a federation invoice always yields 0.
    db::Statement& statement = db::statementIn(transaction,
        member ? QStringLiteral("select K.DATUM, coalesce(K.ID_ABS, M.ID_VE) from T_VE_REKOPF K "
                                "left join T_MITGL M on M.ID_MG = K.ID_MG where K.ID_RE = ?")
               : QStringLiteral("select K.DATUM, 0 from T_VB_REKOPF K where K.ID_RE = ?"), owned);
    db::ResultSet rows = statement.open({idRe});
    InvoiceSender sender;
    // The current year stays when the invoice is not found or its date is not valid.
    sender.year = QDate::currentDate().year();
    if (rows.next()) {
        if (rows.value(0).toDate().isValid())
            sender.year = rows.value(0).toDate().year();
        sender.idVe = rows.value(1).toInt();
    }
    return sender;
}

QString LetterSender::oneLine() const
{
    // Name "N", street "S", PLZ "12345" and place "O" give "N, S, 12345 O"; empty parts still
    // leave their separators.
    return name + QStringLiteral(", ") + street + QStringLiteral(", ") + plz + u' ' + ort;
}

LetterSender readLetterSender(db::Database& database, InvoiceLevel level, int idVe)
{
    LetterSender sender;
    const bool club = level == InvoiceLevel::Member;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    db::Statement& statement = db::statementIn(transaction, club ? QStringLiteral("select * from T_VEREINE where ID_VE = ?")
                                                                 : QStringLiteral("select * from T_VERBAND rows 1"), owned);
    db::ResultSet rows = club ? statement.open({idVe}) : statement.open();
    if (!rows.next())
        return sender;
    sender.found = true;
    sender.name = text(rows, club ? "VEREIN" : "VERBAND");
    sender.street = text(rows, "STRASSE");
    sender.plz = text(rows, "PLZ");
    sender.ort = text(rows, "ORT");
    sender.zusatz = text(rows, "ZUSATZ");
    // The federation row keeps its bank data in the columns ending in 1.
    sender.bank = text(rows, club ? "BANK" : "BANK1");
    sender.blz = text(rows, club ? "BLZ" : "BLZ1");
    sender.kto = text(rows, club ? "KTO" : "KTO1");
    sender.bic = text(rows, club ? "BIC" : "BIC1");
    sender.iban = text(rows, club ? "IBAN" : "IBAN1");
    sender.taxNumber = text(rows, "STEUERNR");
    sender.creditorId = text(rows, "GLAEUBIGER_ID");
    sender.regNr = text(rows, "REGNR");
    return sender;
}

BoardLines Get_VorstandZeilen(db::Database& database, InvoiceLevel level, int idVe)
{
    const bool club = level == InvoiceLevel::Member;
    db::Transaction transaction(database, db::Transaction::Mode::ReadOnly);
    std::unique_ptr<db::Statement> owned;
    // At most two active board rows with ZB 'J' are read, in VPOS order. The club query gives
    // empty VNAME, so club lines always take the member's name.
    db::Statement& statement = db::statementIn(transaction,
        club ? QStringLiteral("select V.FUNKTION, '' as VNAME, '' as VVORNAME, M.NAME, M.VORNAME, V.R_INFO "
                              "from T_VE_VORSTAND V left join T_MITGL M on M.ID_MG = V.ID_MG "
                              "where V.ID_VE = ? and V.ZB = 'J' and V.AKTIV = 'J' order by V.VPOS rows 1 to 2")
             : QStringLiteral("select V.FUNKTION, V.NAME as VNAME, V.VORNAME as VVORNAME, M.NAME, M.VORNAME, V.R_INFO "
                              "from T_VB_VORSTAND V left join T_MITGL M on M.ID_MG = V.ID_MG "
                              "where V.ZB = 'J' and V.AKTIV = 'J' order by V.VPOS rows 1 to 2"), owned);
    db::ResultSet rows = club ? statement.open({idVe}) : statement.open();
    QStringList lines;
    while (rows.next()) {
        // The federation's board keeps its own names; members stand in where it has none.
        const bool own = !rows.value(1).toString().trimmed().isEmpty();
        const QString name = rows.value(own ? 1 : 3).toString().trimmed();
        const QString firstName = rows.value(own ? 2 : 4).toString().trimmed();
        const QString info = rows.value(5).toString().trimmed();
        // Function "F", first name "A", name "B" and info "I" give "F: A B, I"; trimming the
        // joined name drops the space when one part is empty.
        QString line = rows.value(0).toString().trimmed() + QStringLiteral(": ") + (firstName + u' ' + name).trimmed();
        if (!info.isEmpty())
            line += QStringLiteral(", ") + info;
        lines << line;
    }
    BoardLines board;
    board.first = lines.value(0);
    // A second line equal to the first is left empty so the same text is not shown twice; missing
    // rows give empty strings.
    board.second = lines.value(1) == board.first ? QString() : lines.value(1);
    return board;
}

SenderBlock senderBlock(const LetterForm& form, const LetterSender& sender, bool formOneLine, bool letterhead,
                        bool keepOneLineOnLetterhead, bool withExtraLine)
{
    SenderBlock block;
    block.text = form.absender;
    // The form's own sender text wins; only when it is blank and the sender was found is the
    // address built from name, street, PLZ and place.
    block.fromForm = !block.text.trimmed().isEmpty();
    if (sender.found) {
        if (!block.fromForm)
            block.text = QStringList{sender.name, sender.street, sender.plz + u' ' + sender.ort}.join(u'\n');
        // The form's one-line sender is used only when formOneLine is set and the form has one;
        // otherwise it is built from the sender record.
        block.oneLine = formOneLine && !form.abszeile.isEmpty() ? form.abszeile : sender.oneLine();
    }
    // On letterhead the address block is always emptied, and the one-line sender too unless
    // keepOneLineOnLetterhead; the extra line is left empty further down.
    if (letterhead) {
        block.text.clear();
        if (!keepOneLineOnLetterhead)
            block.oneLine.clear();
    }
    block.extraLine = withExtraLine && !letterhead ? sender.zusatz : QString();
    return block;
}

void setSenderObjects(TQELR& reports, const LetterForm& form, const LetterSender& sender, const SenderBlock& block,
                      const BoardLines& board, bool letterhead)
{
    const std::pair<const char*, QString> memos[] = {
        {"mV1", board.first},
        {"mV2", board.second},
        {"sUZeichen", form.uzeichen},
        {"sKopftext", form.kopftext},
        {"sTitel", form.titel},
        {"sAbsZeile", block.oneLine},
        {"sAbsenderZ2", block.extraLine},
        {"sBank", sender.bank},
        {"sIBAN", sender.iban.isEmpty() ? QString() : FormatIBAN(sender.iban)},
        {"sBIC", sender.bic},
        {"sBLZ", sender.blz},
        {"sKonto", sender.kto},
        {"sSteuernummer", sender.taxNumber},
    };
    for (const auto& [name, value] : memos)
        reports.SetMemoText(QString::fromLatin1(name), value);
    // The address block goes in as rich text, not as a plain memo like the fields above.
    reports.SetRichText(QStringLiteral("sAbsender"), {block.text});

    reports::Report& report = reports.frxReport();
    if (reports::ObjectDef* logo = report.findObject(QStringLiteral("sLogo"))) {
        // The logo comes from the form set in memory; no file is written for it.
        logo->visible = !letterhead;
        logo->imageData = letterhead ? QByteArray() : form.logo;
        logo->text.clear();
    }
    // The page footer follows the logo: hidden on letterhead, shown otherwise.
    if (reports::BandDef* footer = report.findBand(QStringLiteral("PageFooter1")))
        footer->visible = !letterhead;
}

QString placeGiroCode(TQELR& reports, bool enabled, double zoom, const GiroCode& code)
{
    reports::Report& report = reports.frxReport();
    reports::BandDef* band = report.findBand(QStringLiteral("Girofooter"));
    reports::ObjectDef* object = report.findObject(QStringLiteral("GIROCODE"));
    // The code object is shown only together with its band: when enabled, the code is valid and
    // the Girofooter band exists.
    const bool show = enabled && code.ok() && band;
    if (band)
        band->visible = show;
    if (object) {
        object->visible = show;
        report.setMemoText(QStringLiteral("GIROCODE"), show ? code.fields.TEXT() : QString());
        // A zoom outside (0, 10] falls back to 0.8, so 0 or 12 both give 0.8.
        if (show)
            object->zoom = zoom > 0 && zoom <= 10 ? zoom : 0.8;
    }
    // The code's problem comes back only when a GiroCode was wanted but invalid; an empty string
    // means nothing to report, also when it is disabled.
    return enabled && !code.ok() ? code.problem : QString();
}

bool deliverLetter(TQELR& reports, LetterOutput output, bool& firstPrint, const QString& pdfName, QString& file,
                   QString& error)
{
    file.clear();
    if (output == LetterOutput::Print) {
        // The print dialog opens only for the first letter, and only if ShowPrintdialog was set.
        const bool printed = reports.PrintPreparedReport(firstPrint && reports.ShowPrintdialog);
        // Only the first letter of a run asks for the printer.
        firstPrint = false;
        // Clearing the report's own flag as well keeps later letters from asking, even if the
        // caller sets firstPrint again.
        reports.ShowPrintdialog = false;
        return printed;
    }
    if (output == LetterOutput::File) {
        // An empty PDF_Path falls back to the report's export folder.
        const QString folder = reports.PDF_Path.trimmed().isEmpty() ? reports.exportFolder() : reports.PDF_Path;
        const QString path = reports::safeFilePath(folder, pdfName);
        try {
            // On a failed export the message goes to error and file stays empty, as it was cleared
            // on entry.
            reports.ExportPDF(path);
        } catch (const Error& e) {
            error = e.message();
            return false;
        }
        file = path;
    }
    // Any output other than Print and File counts as delivered, with no file.
    return true;
}

} // namespace qel
