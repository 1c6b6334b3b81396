/*
 * Builds the two invoice forms on top of InvoiceForm, one per invoice level. The member form only
 * activates its base. The club form also adds a box listing the active board members of the
 * invoice's club, and picking one copies that member's address into the header fields.
 * openInvoiceForm() builds the form that matches the level and runs it modally.
 */
#include "billing/ui/TfRechnungMG.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/forms/FormBinding.h"

#include <QComboBox>
#include <QFormLayout>

namespace qel {

TfRechnungMG::TfRechnungMG(AppContext& context, qint64 idRe, QWidget* parent)
    : InvoiceForm(context, InvoiceLevel::Member, idRe, parent)
{
    activate();
}

TfRechnungVE::TfRechnungVE(AppContext& context, qint64 idRe, QWidget* parent)
    : InvoiceForm(context, InvoiceLevel::Club, idRe, parent)
{
    activate();
    // fillBoard reads ID_VE, NAME and VORNAME from the binding and fills m_board, so it runs after
    // activate().
    fillBoard();
}

void TfRechnungVE::addRecipientExtras(QFormLayout& form)
{
    m_board = new QComboBox(this);
    m_board->setToolTip(QStringLiteral("Übernimmt ausgewähltes Vorstandsmitglied als Rechnungsempfänger"));
    form.addRow(QStringLiteral("Auswahl:"), m_board);
    connect(m_board, &QComboBox::activated, this, [this](int index) { chooseBoardMember(index); });
}

void TfRechnungVE::fillBoard()
{
    // The box and m_boardRows are cleared together, so a box index is always also an index into
    // m_boardRows.
    m_board->clear();
    m_boardRows.clear();
    // A club is read from the header; with no board rows for it the box stays empty.
    const qint64 club = binding().value(QStringLiteral("ID_VE")).toInt64();
    runGuarded([&] {
        UnitOfWork::read(m_context.mainDatabase(), [&](db::Transaction& t) {
            db::Statement select(t, QStringLiteral("select V.FUNKTION, M.ANREDE, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT "
                                                   "from T_VE_VORSTAND V left join T_MITGL M on M.ID_MG = V.ID_MG "
                                                   "where V.AKTIV = 'J' and V.ID_VE = ?"));
            // A query failure is shown by runGuarded and leaves whatever rows were read before it.
            db::ResultSet rows = select.open({club});
            while (rows.next()) {
                QStringList row;
                // Columns 1 to 6 hold ANREDE to ORT in the order of m_boardRows; column 0,
                // FUNKTION, appears only in the caption.
                for (int i = 1; i <= 6; ++i)
                    row << rows.value(i).toString();
                m_boardRows << row;
                // The caption is "FUNKTION: NAME, VORNAME", taken from row[1] and row[2].
                m_board->addItem(QStringLiteral("%1: %2, %3").arg(rows.value(0).toString(), row[1], row[2]));
            }
        });
    }, m_context.prompter());
    const QString name = binding().value(QStringLiteral("NAME")).toString();
    const QString first = binding().value(QStringLiteral("VORNAME")).toString();
    // No entry is shown as chosen unless one row matches the header's name and first name; with
    // several matches the last one is chosen.
    m_board->setCurrentIndex(-1);
    for (int i = 0; i < m_boardRows.size(); ++i)
        if (m_boardRows[i][1] == name && m_boardRows[i][2] == first)
            m_board->setCurrentIndex(i);
}

void TfRechnungVE::chooseBoardMember(int index)
{
    // Guards against -1 and against indices left over from a box that has since been refilled.
    if (index < 0 || index >= m_boardRows.size())
        return;
    const QStringList& row = m_boardRows[index];
    // The same order as the selected columns, so fields[i] pairs with row[i].
    const char* fields[] = {"ANREDE", "NAME", "VORNAME", "STRASSE", "PLZ", "ORT"};
    for (int i = 0; i < 6; ++i)
        binding().setValue(QString::fromLatin1(fields[i]), row[i]);
}

bool openInvoiceForm(AppContext& context, InvoiceLevel level, qint64 idRe, QWidget* parent)
{
    std::unique_ptr<InvoiceForm> form;
    // An exception while the form is built is reported and the function returns false without
    // showing anything.
    if (!runGuarded([&] {
            if (level == InvoiceLevel::Member)
                form = std::make_unique<TfRechnungMG>(context, idRe, parent);
            else
                form = std::make_unique<TfRechnungVE>(context, idRe, parent);
        }, context.prompter()))
        return false;
    // Only OK counts; cancelling or closing the form returns false.
    return form->exec() == QDialog::Accepted;
}

} // namespace qel
