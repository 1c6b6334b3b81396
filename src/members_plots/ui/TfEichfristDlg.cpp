/*
 * Builds the "Ablauf Eichfrist berechnen" dialog: a year edit preset with the given calibration
 * year, and a combo box of calibration periods read from the main database for the meter kind
 * `typ`. Each period item keeps its number both as text and as item data. Ende() passes the edited
 * year and that data to CalibrationEnd; when the box has no current item it passes no period.
 * "Übernehmen" accepts and "Abbrechen" rejects.
 */
#include "members_plots/ui/TfEichfristDlg.h"

#include "members_plots/Meters.h"
#include "members_plots/ui/MeterDialogSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qel {

TfEichfristDlg::TfEichfristDlg(AppContext& context, QChar typ, int calibrationYear, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fEichfristDlg"));
    setWindowTitle(QStringLiteral("Ablauf Eichfrist berechnen"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_year = NewYearEdit(this);
    m_year->setObjectName(QStringLiteral("eBeginn"));
    ShowYear(*m_year, calibrationYear);
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("cbEichfrist"));
    QList<int> periods;
    // If the read throws, runGuarded takes the error with the prompter and `periods` keeps its
    // empty value, so the box gets no entries.
    runGuarded([&] { periods = CalibrationPeriods(context.mainDatabase(), typ); }, context.prompter());
    for (int period : periods)
        m_period->addItem(QString::number(period), period);
    form->addRow(QStringLiteral("Beginn:"), m_year);
    form->addRow(QStringLiteral("Eichfrist (Jahre):"), m_period);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_take = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_take->setObjectName(QStringLiteral("btUebernehmen"));
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), this);
    // "Übernehmen" is the default button, so Enter accepts; "Abbrechen" is not auto-default, so it
    // does not take Enter when it has focus.
    m_take->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_take);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_take, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    context.formScale(*this);
    m_period->setFocus();
}

int TfEichfristDlg::calibrationYear() const
{
    return YearOf(*m_year);
}

int TfEichfristDlg::Ende() const
{
    // currentData() is invalid when the box has no current item, which happens when no periods
    // were read; std::nullopt is passed in that case.
    const QVariant period = m_period->currentData();
    return CalibrationEnd(calibrationYear(), period.isValid() ? std::optional<int>(period.toInt()) : std::nullopt);
}

} // namespace qel
