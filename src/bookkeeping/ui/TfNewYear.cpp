/*
 * A dialog that lets the user pick what to carry from the current business year into the next: the
 * chart of accounts, checked from the start, and the asset data. OKBtnClick checks the target year
 * against the lock year and asks for confirmation. It then runs the copy inside one database
 * transaction and reports the percent done into the progress bar. The dialog closes with accept
 * only after the copy has succeeded.
 */
#include "bookkeeping/ui/TfNewYear.h"

#include "bookkeeping/BookkeepingModule.h"
#include "bookkeeping/NewYear.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/forms/EscapeQuestion.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfNewYear::TfNewYear(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfNewYear"));
    setWindowTitle(QStringLiteral("Auswahl der zu kopierenden Daten"));
    m_chart = new QCheckBox(QStringLiteral("Kontenplan"));
    m_chart->setObjectName(QStringLiteral("cbKontenplan"));
    m_chart->setChecked(true);
    m_assets = new QCheckBox(QStringLiteral("Anlagen-Daten"));
    m_assets->setObjectName(QStringLiteral("cbAnlagen"));
    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    connect(m_ok, &QPushButton::clicked, this, &TfNewYear::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_chart);
    layout->addWidget(m_assets);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    m_context.formScale(*this);
    // Escape asks before it drops what was typed, as on the other forms.
    EscapeQuestion::askOnChangedFields(*this);
}

void TfNewYear::OKBtnClick()
{
    TDMBu* books = m_context.bookkeeping();
    if (!books)
        return;
    const int oldYear = m_context.businessYear();
    const int newYear = oldYear + 1;
    // The target year must lie after the lock year: with SperrJahr at oldYear + 1 or higher, only
    // the lock message is shown and nothing is copied.
    if (newYear <= books->SperrJahr) {
        books->JahrGesperrt();
        return;
    }
    if (!m_context.prompter().confirm(
            QStringLiteral("Alle Einträge aus %1 in das Jahr %2 kopieren?").arg(oldYear).arg(newYear)))
        return;
    NewYearCopy copy;
    copy.chart = m_chart->isChecked();
    copy.assets = m_assets->isChecked();
    // It lives until the method returns, so the busy cursor covers the whole copy, including a
    // failed one.
    WaitCursor wait;
    const bool done = UnitOfWork::runReported(books->FB(), [&](db::Transaction& t) {
        CarryIntoNewYear(t, books->aMandant.ID, oldYear, copy, [this](int percent) {
            m_progress->setValue(percent);
            // Lets the bar repaint during the copy while clicks and keys wait, so no button can be
            // pressed while the transaction runs.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }, m_context.prompter());
    // A failed copy leaves the dialog open with the bar back at zero, so the user can try again or
    // cancel.
    if (!done) {
        m_progress->setValue(0);
        return;
    }
    accept();
}

} // namespace qel
