/*
 * Runs the derivation of club charges from the billing basis for one club or, with club key 0, for
 * every club, over the cost types the user checks. The constructor builds the cost-type list, the
 * select and clear buttons and the date, then fills the list from BasisCostTypes. m_ids holds the
 * cost-type key of each list row at the same index, so every later walk over the list stops at
 * m_ids.size(). The OK button's handler calls execute, which runs ApplyClubBasis club by club,
 * each in its own UnitOfWork::run call. It gathers rows set, skipped entries, notes and failures,
 * and ends with one summary message that it also keeps in m_summary.
 */
#include "billing/ui/TfSollDlg_VE.h"

#include "billing/ClubChargeBasis.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "foundation/widgets/dialogs/RunProgress.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace qel {

TfSollDlg_VE::TfSollDlg_VE(AppContext& context, int idVe, int year, QWidget* parent)
    : QDialog(parent), m_context(context), m_idVe(idVe), m_year(year)
{
    setObjectName(QStringLiteral("TfSollDlg_VE"));
    setWindowTitle(QStringLiteral("Solldaten für Verein ermitteln"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(idVe == 0 ? QStringLiteral("Alle Vereine, Abrechnungsjahr %1").arg(year)
                                           : QStringLiteral("Abrechnungsjahr %1").arg(year)));
    layout->addWidget(new QLabel(QStringLiteral("Kostenarten:")));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("CLBox"));
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    m_all = new QPushButton(QStringLiteral("Alle auswählen"));
    m_none = new QPushButton(QStringLiteral("Auswahl löschen"));
    row->addWidget(m_all);
    row->addWidget(m_none);
    row->addStretch();
    layout->addLayout(row);
    auto* dateRow = new QHBoxLayout;
    m_quantity = new QCheckBox(QStringLiteral("Bezugsmengen"));
    m_price = new QCheckBox(QStringLiteral("Kostensätze zum:"));
    // Both are always set; the options stay for the dialog's shape and are not shown.
    m_quantity->setChecked(true);
    m_price->setChecked(true);
    m_quantity->hide();
    m_price->hide();
    dateRow->addWidget(new QLabel(QStringLiteral("Datum:")));
    m_date = new QDateEdit(QDate::currentDate());
    m_date->setObjectName(QStringLiteral("eDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dateRow->addWidget(m_date);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    m_buttons = new TfrmOkCancel;
    m_buttons->OKBtn()->setText(QStringLiteral("Ausführen"));
    // The handler returns what execute returns: false after a declined date question or a failed
    // read of the club keys, and true once the run took place, failures included.
    m_buttons->setOkHandler([this] { return execute(); });
    layout->addWidget(m_buttons);
    connect(m_all, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(m_none, &QPushButton::clicked, this, [this] { checkAll(false); });
    resize(420, 460);
    // A failing read of the cost types is reported through the prompter rather than escaping the
    // constructor, and the dialog still opens.
    runGuarded([this] { fill(); }, m_context.prompter());
}

void TfSollDlg_VE::fill()
{
    // Rows and keys are cleared together so that list row i keeps matching m_ids[i].
    m_list->clear();
    m_ids.clear();
    for (const BasisCostType& type : BasisCostTypes(m_context.mainDatabase())) {
        auto* item = new QListWidgetItem(QStringLiteral("%1  %2").arg(type.idKa).arg(type.text), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_ids << type.idKa;
    }
    // The placeholder row gets no key in m_ids, so checkAll and checkedCostTypes, which stop at
    // m_ids.size(), never touch it.
    if (m_ids.isEmpty())
        m_list->addItem(QStringLiteral("(keine vom Programm berechneten Kostenarten der Ebene Verband)"));
}

void TfSollDlg_VE::checkAll(bool on)
{
    for (int i = 0; i < m_ids.size(); ++i)
        m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QList<int> TfSollDlg_VE::checkedCostTypes() const
{
    // Keys come out in list order, and with no cost types listed the result is empty.
    QList<int> checked;
    for (int i = 0; i < m_ids.size(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked << m_ids.at(i);
    return checked;
}

bool TfSollDlg_VE::execute()
{
    Prompter& prompter = m_context.prompter();
    // The date question comes only when the chosen date lies outside the billing year; declining
    // it returns false before anything is written.
    if (m_date->date().year() != m_year && !prompter.confirm(QStringLiteral("Datum nicht im Abrechnungsjahr!\nWeiter?")))
        return false;
    const QList<int> types = checkedCostTypes();
    const BasisStep step{m_date->date(), m_quantity->isChecked(), m_price->isChecked()};
    QList<int> clubs;
    if (m_idVe != 0)
        clubs << m_idVe;
    else if (!runGuarded([&] { clubs = AllClubKeys(m_context.mainDatabase()); }, prompter))
        return false;

    std::unique_ptr<RunProgress> progress;
    // The progress window exists only for the all-clubs run and is sized to the club count.
    if (m_idVe == 0)
        progress = std::make_unique<RunProgress>(this, QStringLiteral("Solldaten der Vereine werden ermittelt ..."),
                                                 int(clubs.size()));
    WaitCursor wait;
    int done = 0, rows = 0;
    QStringList failed, notes, skipped;
    bool stopped = false;
    for (int club : clubs) {
        try {
            const BasisStepResult result = UnitOfWork::run(m_context.mainDatabase(), [&](db::Transaction& t) {
                return ApplyClubBasis(t, club, m_year, types, step);
            });
            if (!result.skipped.isEmpty())
                skipped << result.skipped;
            rows += result.rowsSet;
            for (const QString& e : result.errors)
                if (!notes.contains(e))
                    notes << e;
        } catch (const std::exception& e) {
            failed << QStringLiteral("ID_VE %1: %2").arg(club).arg(userMessage(e));
            // A single-club run stops at its first failure, while an all-clubs run asks and, on
            // no, goes on with the next club. The failed club is counted in done before the break
            // because the summary subtracts the failures from done.
            if (m_idVe != 0 || prompter.confirm(userMessage(e) + QStringLiteral("\n\nBerechnung abbrechen?"))) {
                stopped = true;
                ++done;
                break;
            }
        }
        ++done;
        m_context.setPercent(done, clubs.size());
        if (progress && !progress->step(done)) {
            // Cancelling during the last club is not marked as stopped: with 10 clubs, cancelling
            // after club 10 gives done 10, which is not below 10.
            stopped = done < clubs.size();
            break;
        }
    }
    // The percent display is reset and the progress window closed before any message, so the notes
    // and the summary appear without them.
    m_context.setPercent(0, 0);
    progress.reset();
    for (const QString& note : notes)
        prompter.error(note);
    // This counts the clubs that ran cleanly: 10 clubs all run, with 2 failed and 1 skipped entry,
    // give "bei 7 von 10 Vereinen".
    QStringList lines{QStringLiteral("Solldaten bei %1 von %2 Vereinen ermittelt, %3 Sollpositionen gesetzt.")
                          .arg(done - failed.size() - skipped.size())
                          .arg(clubs.size())
                          .arg(rows)};
    // Their rows were left as they were; the standard rows of the year were still made.
    lines << skipped;
    if (!failed.isEmpty())
        lines << QStringLiteral("Fehler:") << failed;
    if (stopped)
        lines << QStringLiteral("Die Berechnung wurde abgebrochen.");
    m_summary = lines.join(QLatin1Char('\n'));
    // The summary goes out as an error when any club failed, otherwise as information.
    if (failed.isEmpty())
        prompter.information(m_summary);
    else
        prompter.error(m_summary);
    return true;
}

void OpenClubBasisDialog(AppContext& context, int idVe, int year, QWidget* parent)
{
    // Without a parent the context's dialog parent is used; the dialog lives on the stack, and
    // exec blocks until it closes.
    TfSollDlg_VE dialog(context, idVe, year, parent ? parent : context.dialogParent());
    context.formScale(dialog);
    dialog.exec();
}

} // namespace qel
