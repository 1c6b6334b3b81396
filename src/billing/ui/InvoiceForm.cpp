/*
 * Edits one invoice, of a member or of a club, whose key must be above zero: the constructor
 * throws otherwise, before any form is built. activate() opens the header row through a hidden
 * grid that the field binding edits, marks the computed columns read-only, builds the widgets,
 * opens the positions grid and applies the state rules. Positions, reminder fees and payments are
 * written in their own transactions. Each of them ends in recomputeTotals() or reloadHeader(),
 * which save or re-read the header so the sums and status shown match the database. OK needs an
 * invoice number, then writes the positions, recomputes the totals and saves the header, in that
 * order.
 */
#include "billing/ui/InvoiceForm.h"

#include "billing/InvoiceEdits.h"
#include "billing/InvoiceFormRules.h"
#include "billing/InvoiceListQuery.h"
#include "billing/InvoiceStates.h"
#include "billing/ui/BillingUiSupport.h"
#include "billing/ui/PaymentFlow.h"
#include "billing/ui/TfREPOS_Mask.h"
#include "billing/ui/TfZEingang.h"
#include "bookkeeping/ui/ChartQuestion.h"
#include "bookkeeping/BookkeepingModule.h"

#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/BoundGrid.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/TDM_QEL_SEL.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Key and position-number columns, used for the header row and for each position row.
const QString F_ID_RE = QStringLiteral("ID_RE");
const QString F_POS = QStringLiteral("POS");
// Light green of a paid fee and of a paid position.
const QString PaidStyle = QStringLiteral("background-color: #ACFE7A;");

DateEdit* dateEdit(QWidget* parent)
{
    return new DateEdit(parent);
}

// Each entry keeps its own first letter as item data, so a field bound with ComboStores::Data
// stores the letter. For example "Lastschrift" stores "L", and the empty first entry of the
// payment mode stores an empty value.
QComboBox* letterBox(QWidget* parent, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    for (const QString& item : items)
        box->addItem(item, item.left(1));
    return box;
}

// The income and expense accounts of the year from the client's bookkeeping, when it opens.
QStringList bookkeepingAccounts(AppContext& context)
{
    // The list stays empty when there is no bookkeeping, when it does not connect, or when the
    // read throws; the position dialog then gets no accounts to offer.
    QStringList accounts;
    TDMBu* books = context.bookkeeping();
    if (!books || !context.connectBookkeeping())
        return accounts;
    try {
        // Accounts are read for the context's business year, not for the invoice's settlement year
        // ABR_JAHR.
        UnitOfWork::read(books->FB(), [&](db::Transaction& t) {
            db::Statement select(t, QStringLiteral("select KONTO from T_KONTEN where ART in ('E', 'A') and JAHR = ? order by KONTO"));
            db::ResultSet rows = select.open({qint64(context.businessYear())});
            while (rows.next())
                accounts << rows.value(0).toString();
        });
    } catch (const std::exception&) {
        // Without the accounts the account is typed.
    }
    return accounts;
}

// The hidden grid whose header row the form binds; there is none without the invoice's key.
std::unique_ptr<TfrTabG> headerFrameFor(qint64 idRe)
{
    // A key of zero or below throws here, before the delegating constructor can build the form on
    // a record set with no row to show.
    if (idRe <= 0)
        throw Error(QStringLiteral("Feld ID_RE muss einen Wert haben"));
    return std::make_unique<TfrTabG>();
}

} // namespace

InvoiceForm::InvoiceForm(AppContext& context, InvoiceLevel level, qint64 idRe, QWidget* parent)
    : InvoiceForm(context, level, idRe, headerFrameFor(idRe), parent)
{
}

// header->CD() is read for the base class while the unique_ptr still owns the grid; only
// afterwards does m_header take the raw pointer.
InvoiceForm::InvoiceForm(AppContext& context, InvoiceLevel level, qint64 idRe, std::unique_ptr<TfrTabG> header,
                         QWidget* parent)
    : RecordForm(context, header->CD(),
                 level == InvoiceLevel::Member ? QStringLiteral("Rechnung an Mitglied") : QStringLiteral("Rechnung Verein"),
                 level == InvoiceLevel::Member ? QStringLiteral("fRechnungMG") : QStringLiteral("fRechnungVE"), parent),
      m_level(level), m_idRe(idRe), m_header(header.release())
{
    // Parenting to the form ties the grid's lifetime to the form's; it stays hidden because only
    // its record set is bound to visible widgets.
    m_header->setParent(this);
    m_header->setVisible(false);
    // runPositionDialog() goes through this callable, so its result is exec()'s unless m_runDialog
    // is replaced.
    m_runDialog = [](TfREPOS_Mask& dialog) { return dialog.exec(); };
    resize(980, 720);
}

InvoiceForm::~InvoiceForm()
{
    // The binding is dropped first, so it is gone before the record sets it was bound to are
    // closed.
    m_binding.reset();
    if (m_positions)
        m_positions->CloseDataset();
    if (m_header)
        m_header->CloseDataset();
}

void InvoiceForm::activate()
{
    // The member or club table names, which decide every query and procedure name used below.
    const InvoiceTables& tables = invoiceTables(m_level);
    // The lambda reads m_idRe each time it runs, so a later Refresh re-selects the same invoice.
    OpenBoundGrid(*m_header, m_context,
                  [this, &tables] {
                      return BoundSelect{QStringLiteral("select * from %1 where ID_RE = ?").arg(tables.header), {Value(m_idRe)}};
                  },
                  tables.header, QString());
    // The invoice was deleted after the caller got its key; the form is not built.
    if (m_header->CD().rowCount() == 0)
        throw Error(QStringLiteral("Rechnung mit der ID %1 gibt es nicht (mehr).").arg(m_idRe));
    RecordSet& header = m_header->CD();
    // Status, key and sums are read-only in the form. They change only through totals
    // recomputation, payments and fee removal, and appear after reloadHeader().
    for (const char* column : {"ID_RE", "STATUS", "SUMME", "OSUMME", "MAHN1BEZ", "MAHN2BEZ"}) {
        const int i = header.fieldIndex(QString::fromLatin1(column));
        FieldDef def = header.field(i);
        def.readOnly = true;
        header.setField(i, def);
    }
    // buildUi() creates m_positions and binds the header fields, so it has to run before the
    // positions grid is opened and before the binding is used.
    buildUi();
    OpenBoundGrid(*m_positions, m_context, [this] { return invoicePositionsQuery(m_level, m_idRe); }, tables.positions,
                  m_level == InvoiceLevel::Member ? QStringLiteral("VE_REPOS") : QStringLiteral("VB_REPOS"));
    // A position paid in full is drawn green.
    m_positions->setCellParamsHandler([this](const CellContext& cell, CellColors& colors) {
        RecordSet& set = m_positions->CD();
        if (set.valueOf(cell.id, set.fieldIndex(QStringLiteral("BEZAHLT"))).toMoney()
            == set.valueOf(cell.id, set.fieldIndex(QStringLiteral("GBETRAG"))).toMoney())
            colors.background = QColor(0x3E, 0xD3, 0x18);
    });
    // The recipient name is looked up only after the header row is open, because it needs the
    // recipient key from that row.
    loadRecipientName();
    // edit() puts the binding into editing before applyRules() reads values through it.
    m_binding->edit();
    applyRules();
}

void InvoiceForm::buildUi()
{
    // Header fields and positions stand above the OK/cancel bar, on no pages.
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    FormBinding& b = *m_binding;

    auto* invoice = new QFormLayout;
    auto* id = new QLabel(this);
    invoice->addRow(QStringLiteral("ID_RE (interne ID):"), b.bind(id, F_ID_RE));
    invoice->addRow(QStringLiteral("Rechnungsnummer:"), b.bind(new QLineEdit(this), QStringLiteral("RENR")));
    m_recipient = new QLabel(this);
    invoice->addRow(m_level == InvoiceLevel::Member ? QStringLiteral("Mitglied:") : QStringLiteral("Verein:"), m_recipient);
    invoice->addRow(QStringLiteral("Erstellt am:"), b.bind(dateEdit(this), QStringLiteral("DATUM")));
    invoice->addRow(QStringLiteral("Gedruckt am:"), b.bind(dateEdit(this), QStringLiteral("DRUCKDATUM")));
    invoice->addRow(QStringLiteral("Zahlungsziel:"), b.bind(dateEdit(this), QStringLiteral("ZAHLZIEL")));
    auto* year = b.bind(new QLineEdit(this), QStringLiteral("ABR_JAHR"));
    year->setToolTip(QStringLiteral("frei editierbar, wird im Rechnungskopf gedruckt"));
    invoice->addRow(QStringLiteral("Abrechnungsjahr:"), year);
    invoice->addRow(QStringLiteral("Lastschriftdatum:"), b.bind(dateEdit(this), QStringLiteral("LS_DATUM")));
    // Amounts are stored with four decimals; the form shows cents.
    auto* total = b.bind(new MoneyEdit(this), QStringLiteral("SUMME"));
    total->setDecimals(2);
    total->setReadOnly(true);
    invoice->addRow(QStringLiteral("Rechnungssumme:"), total);
    auto* open = b.bind(new MoneyEdit(this), QStringLiteral("OSUMME"));
    open->setDecimals(2);
    open->setReadOnly(true);
    invoice->addRow(QStringLiteral("Offener Betrag:"), open);
    m_state = new QLabel(this);
    invoice->addRow(QStringLiteral("Status:"), m_state);
    top->addLayout(invoice);

    auto* to = new QGroupBox(QStringLiteral("Rechnung an:"), this);
    auto* toForm = new QFormLayout(to);
    toForm->addRow(QStringLiteral("Anrede:"), b.bind(new QLineEdit(to), QStringLiteral("ANREDE")));
    toForm->addRow(QStringLiteral("Vorname:"), b.bind(new QLineEdit(to), QStringLiteral("VORNAME")));
    toForm->addRow(QStringLiteral("Name:"), b.bind(new QLineEdit(to), QStringLiteral("NAME")));
    toForm->addRow(QStringLiteral("Straße:"), b.bind(new QLineEdit(to), QStringLiteral("STRASSE")));
    toForm->addRow(QStringLiteral("PLZ:"), b.bind(new QLineEdit(to), QStringLiteral("PLZ")));
    toForm->addRow(QStringLiteral("Ort:"), b.bind(new QLineEdit(to), QStringLiteral("ORT")));
    // Stores the first letter of the chosen mode, or an empty value for the blank entry.
    toForm->addRow(QStringLiteral("Zahlungsmodus:"),
                   b.bind(letterBox(to, {QString(), QStringLiteral("Jährlich"), QStringLiteral("Halbjährlich")}),
                          QStringLiteral("ZM"), ComboStores::Data));
    QStringList kinds = {QStringLiteral("Überweisung"), QStringLiteral("Lastschrift"), QStringLiteral("Barzahlung")};
    // Instalment payers exist only for member invoices, so club invoices offer three payment
    // kinds.
    if (m_level == InvoiceLevel::Member)
        kinds << QStringLiteral("Ratenzahler");
    toForm->addRow(QStringLiteral("Zahlungsart:"), b.bind(letterBox(to, kinds), QStringLiteral("ZA"), ComboStores::Data));
    addRecipientExtras(*toForm);
    m_chooseRecipient = new QPushButton(QStringLiteral("Empfänger auswählen"), to);
    m_chooseRecipient->setToolTip(m_level == InvoiceLevel::Member ? QStringLiteral("Mitglied als Rechnungsempfänger auswählen")
                                                                  : QStringLiteral("Verein als Rechnungsempfänger auswählen"));
    toForm->addRow(m_chooseRecipient);
    connect(m_chooseRecipient, &QPushButton::clicked, this, [this] { chooseRecipient(); });
    top->addWidget(to);

    auto* fees = new QVBoxLayout;
    // Builds reminder n's group, bound to MDATn and MAHNnGEB, with a button that removes fee n.
    // The date, fee and button widgets are handed back through the references, so applyRules() can
    // lock them later.
    const auto feeGroup = [&](int n, MoneyEdit*& fee, QWidget*& date, QPushButton*& button) {
        auto* group = new QGroupBox(QStringLiteral("%1.Mahnung").arg(n), this);
        auto* form = new QFormLayout(group);
        date = b.bind(dateEdit(group), QStringLiteral("MDAT%1").arg(n));
        form->addRow(QStringLiteral("Datum:"), date);
        fee = b.bind(new MoneyEdit(group), QStringLiteral("MAHN%1GEB").arg(n));
        fee->setDecimals(2);
        form->addRow(QStringLiteral("Gebühr:"), fee);
        button = new QPushButton(QStringLiteral("Mahngeb.%1").arg(n), group);
        button->setToolTip(QStringLiteral("Mahngebühr %1 löschen").arg(n));
        form->addRow(button);
        connect(button, &QPushButton::clicked, this, [this, n] { removeFee(n); });
        fees->addWidget(group);
    };
    feeGroup(1, m_feeEdit1, m_feeDate1, m_fee1);
    feeGroup(2, m_feeEdit2, m_feeDate2, m_fee2);
    m_totals = new QPushButton(QStringLiteral("Summen neu"), this);
    m_totals->setToolTip(QStringLiteral("Berechnet Rechnungssumme und Offenen Betrag neu"));
    connect(m_totals, &QPushButton::clicked, this, [this] { recomputeTotals(); });
    fees->addWidget(m_totals);
    m_payment = new QPushButton(QStringLiteral("Zahlungseingang"), this);
    if (m_level == InvoiceLevel::Member)
        m_payment->setToolTip(QStringLiteral("ZE nur bei Rechnungen des aktuellen Vereins möglich"));
    connect(m_payment, &QPushButton::clicked, this, [this] { paymentReceived(); });
    fees->addWidget(m_payment);
    fees->addStretch(1);
    top->addLayout(fees);

    m_positions = new TfrTabG(this);
    m_positions->setObjectName(QStringLiteral("frTabRePos"));
    ShowChargeDecimals(*m_positions);
    layout->addWidget(m_positions, 1);
    // User buttons 2 and 3 move the current position one place up or down.
    m_positions->setupUB(2, QStringLiteral("Auf"), QStringLiteral("Position nach oben"), [this] { movePosition(-1); });
    m_positions->setupUB(3, QStringLiteral("Ab"), QStringLiteral("Position nach unten"), [this] { movePosition(1); });
    // The navigator's insert, edit and delete go to the form's handlers, so each position change
    // runs through the position dialog and a totals recomputation.
    m_positions->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newPosition(); });
    m_positions->takeNavigatorAction(QStringLiteral("edit"), this, [this] { editPosition(); });
    m_positions->takeNavigatorAction(QStringLiteral("delete"), this, [this] { deletePosition(); });
    m_positions->setEditedByForm([this] { editPosition(); });

    // The OK bar runs okSteps() and is given its bool result.
    okCancel()->setOkHandler([this] { return okSteps(); });
    layOut(body);
}

void InvoiceForm::loadRecipientName()
{
    const bool member = m_level == InvoiceLevel::Member;
    // The key comes from ID_MG or ID_VE, whichever the level's recipientColumn names.
    const qint64 recipient = m_binding->value(invoiceTables(m_level).recipientColumn).toInt64();
    QString name;
    try {
        UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
            db::Statement select(t, member ? QStringLiteral("select NAME || ', ' || VORNAME from T_MITGL where ID_MG = ?")
                                           : QStringLiteral("select VEREIN from T_VEREINE where ID_VE = ?"));
            db::ResultSet row = select.open({recipient});
            if (row.next())
                name = row.value(0).toString();
        });
    } catch (const std::exception&) {
    }
    // With no matching row, or with a failed read, the label is cleared rather than left with an
    // older name.
    m_recipient->setText(name);
}

void InvoiceForm::applyRules()
{
    const auto money = [this](const char* field) { return m_binding->value(QString::fromLatin1(field)).toMoney(); };
    const QString status = m_binding->value(QStringLiteral("STATUS")).toString().trimmed();
    // The status and six amounts from which the position lock and the paid state of each fee are
    // decided.
    const InvoiceFormHeader header{status, money("SUMME"), money("OSUMME"), money("MAHN1GEB"), money("MAHN2GEB"),
                                   money("MAHN1BEZ"), money("MAHN2BEZ")};
    m_state->setText(invoiceStateName(status));
    // A member invoice takes payments only in the club that sent it.
    m_payment->setEnabled(m_level == InvoiceLevel::Club
                          || m_binding->value(QStringLiteral("ID_ABS")).toInt64() == m_context.state().pID_VE);
    // The choose button is shown only while the header has no recipient key above zero.
    m_chooseRecipient->setVisible(m_binding->value(invoiceTables(m_level).recipientColumn).toInt64() <= 0);
    m_positionsReadOnly = invoicePositionsReadOnly(m_level, header);
    // The grid never edits in place; every change goes through the position dialog, and the
    // navigator actions are hidden while positions are locked.
    m_positions->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* name : {"insert", "delete", "edit"})
        if (QAction* action = m_positions->navigatorAction(QString::fromLatin1(name)))
            action->setVisible(!m_positionsReadOnly);
    // Once DRUCKDATUM holds a value, positions can no longer be reordered, even when they are
    // otherwise editable.
    const bool printed = !m_binding->value(QStringLiteral("DRUCKDATUM")).isEmpty();
    m_positions->UB(2)->setEnabled(!printed && !m_positionsReadOnly);
    m_positions->UB(3)->setEnabled(!printed && !m_positionsReadOnly);
    // A paid fee locks its date, amount and remove button and is drawn light green.
    const auto fee = [](bool paid, QWidget* date, MoneyEdit* edit, QPushButton* button) {
        date->setEnabled(!paid);
        edit->setStyleSheet(paid ? PaidStyle : QString());
        edit->setReadOnly(paid);
        button->setEnabled(!paid);
    };
    fee(reminderFeePaid(header.fee1, header.feePaid1), m_feeDate1, m_feeEdit1, m_fee1);
    fee(reminderFeePaid(header.fee2, header.feePaid2), m_feeDate2, m_feeEdit2, m_fee2);
}

bool InvoiceForm::saveHeader()
{
    // post() moves the widget values into the record set, and ApplyPendingUpdates() writes them; a
    // failed post writes nothing.
    if (!m_binding->post())
        return false;
    return m_header->ApplyPendingUpdates();
}

void InvoiceForm::reloadHeader()
{
    // Refresh re-runs the header select, and locate puts the cursor back on this invoice. edit()
    // and applyRules() then show and lock the reloaded values.
    m_header->Refresh();
    m_header->CD().locate(F_ID_RE, Value(m_idRe));
    m_binding->edit();
    applyRules();
}

bool InvoiceForm::recomputeTotals()
{
    // The header is saved first because reloadHeader() re-reads the row and would discard values
    // typed but not saved.
    if (!saveHeader())
        return false;
    const bool done = UnitOfWork::runReported(m_context.mainDatabase(), [this](db::Transaction& t) {
        InvoiceEdits::recomputeTotals(t, m_level, {m_idRe});
    }, m_context.prompter());
    // The header is reloaded even when the recomputation failed, so the form shows what is stored.
    reloadHeader();
    return done;
}

bool InvoiceForm::okSteps()
{
    // An invoice number made only of blanks counts as missing.
    if (m_binding->value(QStringLiteral("RENR")).toString().trimmed().isEmpty()) {
        m_context.prompter().error(QStringLiteral("Rechnungsnummer muss einen Wert haben"));
        return false;
    }
    // Positions are written before the totals are computed from them. recomputeTotals() saves and
    // reloads the header, and the final saveHeader() writes whatever the reload left in editing.
    if (!m_positions->ApplyPendingUpdates() || !recomputeTotals())
        return false;
    return saveHeader();
}

void InvoiceForm::paymentReceived()
{
    Prompter& prompter = m_context.prompter();
    // The open amount is rounded to cents, so for example 0.0040 counts as nothing open and needs
    // confirming.
    if (m_binding->value(QStringLiteral("OSUMME")).toMoney().roundedToCents().isZero()
        && !prompter.confirm(QStringLiteral("Kein offener Betrag.\nTrotzdem zu Buchungszwecken öffnen?")))
        return;
    const QString status = m_binding->value(QStringLiteral("STATUS")).toString().trimmed();
    // Status Z or S is named to the user as cancelled or reset.
    if ((status == QLatin1String("Z") || status == QLatin1String("S"))
        && !prompter.confirm(QStringLiteral("Status = \"STORNIERT\" oder \"ZURÜCKGESETZT\".\n"
                                            "Trotzdem zu Buchungszwecken öffnen?")))
        return;
    // Pending position and header edits are written before the payment dialog works on the
    // invoice.
    if (!m_positions->ApplyPendingUpdates() || !saveHeader())
        return;
    // Without a connected bookkeeping no dialog opens, but positions and header are still re-read.
    if (m_context.bookkeeping() && m_context.connectBookkeeping()) {
        OfferStandardChart(m_context);
        OfferPendingPaymentBookings(m_context);
        TfZEingang dialog(m_context, m_level, m_idRe, this);
        // LastDatum carries the last payment date from one payment dialog to the next on this
        // form; an invalid result keeps the earlier date.
        dialog.LastDatum = m_lastPaymentDate;
        dialog.exec();
        if (dialog.LastDatum.isValid())
            m_lastPaymentDate = dialog.LastDatum;
    }
    m_positions->Refresh();
    reloadHeader();
}

void InvoiceForm::removeFee(int reminder)
{
    // Saved first, so that typed values survive the reloadHeader() that follows.
    if (!saveHeader())
        return;
    UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
        InvoiceEdits::removeReminderFee(t, m_level, m_idRe, reminder);
    }, m_context.prompter());
    // The header is reloaded whether or not the removal succeeded.
    reloadHeader();
}

void InvoiceForm::chooseRecipient()
{
    TDM_QEL_SEL* pickers = m_context.pickers();
    if (!pickers)
        return;
    FormBinding& b = *m_binding;
    // The payment kind is stored by its first letter, as the invoice runs store it.
    const auto letter = [](const QString& text) {
        const QString first = text.trimmed().left(1).toUpper();
        return first.isEmpty() ? Value() : Value(first);
    };
    // Trims the text, and stores blank text as null.
    const auto textOrNull = [](const QString& text) { return text.trimmed().isEmpty() ? Value() : Value(text.trimmed()); };
    // Address and payment of the chosen member or club, as the header holds them.
    const auto takeRecipient = [&](const QStringList& address, const QString& kind, const QString& mode) {
        // address must hold five entries in this order; both callers below pass exactly five.
        const char* fields[] = {"ANREDE", "NAME", "STRASSE", "PLZ", "ORT"};
        for (int i = 0; i < 5; ++i)
            b.setValue(QString::fromLatin1(fields[i]), textOrNull(address[i]));
        b.setValue(QStringLiteral("ZA"), letter(kind));
        b.setValue(QStringLiteral("ZM"), textOrNull(mode));
    };
    try {
        if (m_level == InvoiceLevel::Member) {
            // A member of the club that sends the invoice, which need not be the current one.
            const qint64 sender = b.value(QStringLiteral("ID_ABS")).toInt64();
            // A header with no sender (ID_ABS at zero or null) falls back to the current club.
            const int club = sender > 0 ? int(sender) : m_context.state().pID_VE;
            if (club <= 0) {
                m_context.prompter().error(QStringLiteral("Kein aktueller Verein gewählt"));
                return;
            }
            ReRecMG chosen;
            // Any result other than Chosen leaves the header untouched.
            if (pickers->GET_REREC_MG(club, chosen) != TDM_QEL_SEL::Chosen)
                return;
            b.setValue(QStringLiteral("ID_MG"), chosen.ID_MG);
            b.setValue(QStringLiteral("VORNAME"), textOrNull(chosen.VORNAME));
            takeRecipient({chosen.ANREDE, chosen.NAME, chosen.STRASSE, chosen.PLZ, chosen.ORT}, chosen.ZAHLART,
                          chosen.ZAHLUNGSMODUS);
        } else {
            ReRecVE chosen;
            if (pickers->GET_REREC_VE(chosen) != TDM_QEL_SEL::Chosen)
                return;
            b.setValue(QStringLiteral("ID_VE"), chosen.ID_VE);
            takeRecipient({chosen.RANREDE, chosen.NAME, chosen.STRASSE, chosen.PLZ, chosen.ORT}, chosen.ZAHLART,
                          chosen.ZAHLUNGSMODUS);
        }
    } catch (const std::exception& e) {
        m_context.prompter().error(userMessage(e));
        return;
    }
    // With a recipient now set, applyRules() hides the choose button, and recipientChosen() is
    // told of the choice.
    loadRecipientName();
    applyRules();
    recipientChosen();
}

int InvoiceForm::runPositionDialog()
{
    // The dialog edits the current row of the positions record set directly, with the bookkeeping
    // accounts offered for choice.
    TfREPOS_Mask dialog(m_positions->CD(), bookkeepingAccounts(m_context), this);
    return m_runDialog(dialog);
}

void InvoiceForm::newPosition()
{
    if (m_positionsReadOnly)
        return;
    // If the number cannot be read, the method returns before any row is appended, so the value 1
    // is never used.
    int next = 1;
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
            next = InvoiceEdits::nextPositionNumber(t, m_level, m_idRe);
        }, m_context.prompter()))
        return;
    RecordSet& set = m_positions->CD();
    set.append();
    set.setValue(F_ID_RE, m_idRe);
    set.setValue(F_POS, qint64(next));
    // ID_SOLL -1 marks a position with no charge behind it; deletePosition() releases a charge
    // only for keys above zero.
    set.setValue(QStringLiteral("ID_SOLL"), qint64(-1));
    set.setValue(QStringLiteral("DA"), QStringLiteral("N"));
    set.setValue(QStringLiteral("NKST"), qint64(2));
    // Amounts start at zero; BEZAHLT is set only at member level.
    for (const char* amount : {"BMENGE", "EBETRAG", "GBETRAG"})
        set.setValue(QString::fromLatin1(amount), Money());
    if (m_level == InvoiceLevel::Member)
        set.setValue(QStringLiteral("BEZAHLT"), Money());
    // A dialog that is not accepted drops the appended row if it is still being edited.
    if (runPositionDialog() != QDialog::Accepted) {
        if (set.isEditing())
            set.cancel();
        return;
    }
    // Totals are recomputed only after the new row has been written.
    if (m_positions->ApplyPendingUpdates())
        recomputeTotals();
}

void InvoiceForm::editPosition()
{
    RecordSet& set = m_positions->CD();
    // A current id of 0 means no row is selected.
    if (m_positionsReadOnly || set.currentId() == 0)
        return;
    if (runPositionDialog() != QDialog::Accepted)
        return;
    if (m_positions->ApplyPendingUpdates())
        recomputeTotals();
}

void InvoiceForm::deletePosition()
{
    RecordSet& set = m_positions->CD();
    if (m_positionsReadOnly || set.currentId() == 0)
        return;
    if (!m_context.prompter().confirm(QStringLiteral("Position %1 löschen?").arg(set.value(F_POS).toInt64())))
        return;
    // Charge key and number are read before the delete, because the refresh afterwards moves the
    // cursor.
    const qint64 idSoll = set.value(QStringLiteral("ID_SOLL")).toInt64();
    const int pos = int(set.value(F_POS).toInt64());
    // The charge behind the position becomes billable again with the position gone. A position
    // paid on meanwhile (another seat booked a payment) stays: its money would go with it.
    const bool deleted = UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
            db::Statement remove(t, QStringLiteral("delete from %1 where ID_RE = ? and POS = ? and coalesce(BEZAHLT, 0) = 0")
                                        .arg(invoiceTables(m_level).positions));
            remove.execute({m_idRe, qint64(pos)});
            // Zero rows means the position was paid, renumbered or removed elsewhere. The error
            // makes runReported() report failure, so the charge is not released and the totals are
            // not recomputed.
            if (remove.rowsAffected() != 1)
                throw Error(QStringLiteral("Die Position %1 wurde inzwischen an einem anderen Arbeitsplatz bezahlt, "
                                           "geändert oder gelöscht.\nSie wurde nicht gelöscht.")
                                .arg(pos));
            // Only positions that came from a charge (ID_SOLL above zero) hand it back; positions
            // added by hand carry -1.
            if (idSoll > 0)
                db::Statement(t, QStringLiteral("execute procedure %1(?, ?)").arg(invoiceTables(m_level).release))
                    .execute({idSoll, m_idRe});
        }, m_context.prompter());
    // The grid is refreshed even after a failed delete, so it shows the rows as stored.
    m_positions->Refresh();
    if (deleted)
        recomputeTotals();
}

void InvoiceForm::movePosition(int direction)
{
    RecordSet& set = m_positions->CD();
    // Pending edits are written first, so the shift works on stored position numbers; with no
    // current row nothing happens.
    if (set.currentId() == 0 || !m_positions->ApplyPendingUpdates())
        return;
    const int pos = int(set.value(F_POS).toInt64());
    if (!UnitOfWork::runReported(m_context.mainDatabase(), [&](db::Transaction& t) {
            InvoiceEdits::shiftPosition(t, m_level, m_idRe, pos, direction);
        }, m_context.prompter()))
        return;
    m_positions->Refresh();
    // After the refresh the cursor goes to the row now numbered pos and then steps one row in the
    // moved direction. For example, a row at index 2 moved up ends on index 1; the bounds check
    // keeps it in place at either end.
    set.locate(F_POS, Value(qint64(pos)));
    const int row = set.rowOf(set.currentId()) + (direction < 0 ? -1 : 1);
    if (row >= 0 && row < set.rowCount())
        set.gotoId(set.idAt(row));
}

} // namespace qel
