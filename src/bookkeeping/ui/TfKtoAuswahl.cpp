/*
 * Account picker dialog. On every show it loads the rows of SQL with params from the bookkeeping
 * database; by default these are the current business year's accounts, ordered by number. It then
 * preselects skonto when that is set. The chosen number and text land in skonto and sKontotext,
 * through a list activation, the last-account button, or OK resolving the typed text. OK stores a
 * non-empty choice per user under LAST_KONTO, which the … button reads back.
 */
#include "bookkeeping/ui/TfKtoAuswahl.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/data/UserValues.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString LastAccountKey = QStringLiteral("LAST_KONTO");

} // namespace

TfKtoAuswahl::TfKtoAuswahl(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfKtoAuswahl"));
    setWindowTitle(QStringLiteral("Kontoauswahl"));
    SQL = QStringLiteral("select * from T_KONTEN where JAHR = ? order by KONTO");
    // The year is read once, here. FormActivate applies SQL and params on every show, so a caller
    // can replace either one before showing the dialog.
    params = {m_context.businessYear()};

    m_accounts = new TSQLComboBox;
    m_accounts->setObjectName(QStringLiteral("KontoBox"));
    m_accounts->setDisplayedFields(QStringLiteral("KONTO;TEXT;ART"));
    m_accounts->setMaxVisibleItems(25);
    m_accounts->setMinimumWidth(360);
    connect(m_accounts, &QComboBox::activated, this, &TfKtoAuswahl::chooseEntry);

    m_last = new QToolButton;
    m_last->setObjectName(QStringLiteral("LastBtn"));
    m_last->setText(QStringLiteral("…"));
    m_last->setToolTip(QStringLiteral("Letztes gewähltes Konto auswählen"));
    connect(m_last, &QToolButton::clicked, this, &TfKtoAuswahl::LastKontoClick);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // The dialog closes only when OKBtnClick resolves the text; otherwise it stays open with the
    // error shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (OKBtnClick())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_accounts, 1);
    row->addWidget(m_last);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    m_context.formScale(*this);
}

void TfKtoAuswahl::showEvent(QShowEvent* event)
{
    // Runs on every show, so the list is reloaded and the preselection redone each time.
    FormActivate();
    QDialog::showEvent(event);
}

void TfKtoAuswahl::FormActivate()
{
    TDMBu* books = m_context.bookkeeping();
    m_accounts->setSQLDataBase(books ? &books->FB() : nullptr);
    m_accounts->setSQL(SQL, params);
    runGuarded([this] { m_accounts->Open(); }, m_context.prompter());
    // No entry is selected until skonto matches a row.
    m_accounts->setCurrentIndex(-1);
    if (!skonto.isEmpty())
        selectAccount(skonto);
}

bool TfKtoAuswahl::selectAccount(const QString& account)
{
    const RecordSet& rows = m_accounts->rows();
    const int field = rows.fieldIndex(QStringLiteral("KONTO"));
    for (int row = 0; field >= 0 && row < rows.rowCount(); ++row) {
        // Both sides are trimmed, so 1200 matches a stored "1200  ". The first matching row wins
        // and also becomes the result.
        if (rows.value(row, field).toString().trimmed() == account.trimmed()) {
            m_accounts->setCurrentIndex(row);
            chooseEntry(row);
            return true;
        }
    }
    return false;
}

bool TfKtoAuswahl::takeShownAccount()
{
    // The box keeps the last entry chosen while its text is typed over: the account is the one
    // the text shows, not an earlier choice.
    const QString text = m_accounts->currentText().trimmed();
    // An empty box is a valid answer: OK then returns with no account.
    if (text.isEmpty()) {
        skonto.clear();
        sKontotext.clear();
        return true;
    }
    const int index = m_accounts->currentIndex();
    // The selected entry counts only when its displayed text equals what the box shows.
    if (index >= 0 && index < m_accounts->rows().rowCount() && m_accounts->entryText(index) == text) {
        chooseEntry(index);
        return true;
    }
    // A typed number, or an entry's text ("1200, Bank, G"), names its account first.
    if (selectAccount(text.section(QLatin1Char(','), 0, 0).trimmed()))
        return true;
    // The dialog stays open, and focus goes back to the box for another try.
    m_context.prompter().error(QStringLiteral("Das Konto %1 gibt es nicht.\nBitte wählen Sie ein Konto aus der Liste.").arg(text));
    m_accounts->setFocus();
    return false;
}

void TfKtoAuswahl::chooseEntry(int index)
{
    const RecordSet& rows = m_accounts->rows();
    // An index of -1 or one past the end leaves the previous result unchanged.
    if (index < 0 || index >= rows.rowCount())
        return;
    skonto = rows.value(index, rows.fieldIndex(QStringLiteral("KONTO"))).toString().trimmed();
    sKontotext = rows.value(index, rows.fieldIndex(QStringLiteral("TEXT"))).toString().trimmed();
}

void TfKtoAuswahl::LastKontoClick()
{
    const QString last = ReadUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, LastAccountKey, {});
    // If nothing is stored yet, or the stored account is not in this list, nothing changes.
    if (!last.isEmpty())
        selectAccount(last);
}

bool TfKtoAuswahl::OKBtnClick()
{
    if (!takeShownAccount())
        return false;
    // A blank choice is not remembered, so the previously stored last account survives.
    if (!skonto.isEmpty())
        RememberUsrParam(m_context.mainDatabase(), m_context.state().CurrentUser, LastAccountKey, skonto);
    return true;
}

} // namespace qel
