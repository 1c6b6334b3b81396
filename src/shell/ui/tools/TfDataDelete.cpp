#include "shell/ui/tools/TfDataDelete.h"

#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

TfDataDelete::TfDataDelete(const ToolsEnvironment& env, QWidget* parent) : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("fDataDelete"));
    setWindowTitle(QStringLiteral("alte Daten löschen"));

    m_year = new QSpinBox(this);
    m_year->setRange(0, 9999);
    m_year->setValue(0);
    auto* yearRow = new QFormLayout;
    yearRow->addRow(QStringLiteral("Löschen bis einschließlich Jahr:"), m_year);

    auto* clubGroup = new QGroupBox(QStringLiteral("Vereinsdaten"), this);
    auto* clubLayout = new QVBoxLayout(clubGroup);
    auto* bookGroup = new QGroupBox(QStringLiteral("Buchhaltungsdaten"), this);
    auto* bookLayout = new QVBoxLayout(bookGroup);
    for (OldDataKind kind : OldDataKinds()) {
        auto* box = new QCheckBox(OldDataCaption(kind), this);
        m_boxes.insert(kind, box);
        (IsBookkeepingKind(kind) ? bookLayout : clubLayout)->addWidget(box);
    }
    m_all = new QCheckBox(QStringLiteral("Alle ankreuzen/löschen"), this);
    connect(m_all, &QCheckBox::toggled, this, &TfDataDelete::allToggled);

    auto note = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        return label;
    };
    m_delete = new QPushButton(QStringLiteral("Jetzt angekreuzte Daten  löschen"), this);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    connect(m_delete, &QPushButton::clicked, this, &TfDataDelete::deleteNow);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(clubGroup);
    groups->addWidget(bookGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note(QStringLiteral(
        "Es werden die ausgewählten Daten bis einschließlich des angebenden Jahres gelöscht.\n"
        "Eine weitere Prüfung als der Zeitpunkt findet nicht statt, also werden z.B. auch offene Rechnungen gelöscht.")));
    layout->addLayout(yearRow);
    layout->addLayout(groups);
    layout->addWidget(m_all);
    layout->addWidget(note(QStringLiteral("Vor einer Löschung berücksichtigen Sie bitte die vorgeschriebene gesetzl. Aufbewahrungsfrist!")));
    layout->addWidget(note(QStringLiteral("Bevor Sie die Löschung ausführen, machen Sie bitte vorher unbedingt eine Datensicherung!")));
    layout->addLayout(buttons);
}

void TfDataDelete::allToggled(bool checked)
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(checked);
}

void TfDataDelete::deleteNow()
{
    const int year = m_year->value();
    if (year <= 0) {
        prompter().error(QStringLiteral("Bitte Jahr eingeben"));
        return;
    }
    db::Database& main = m_env.dm->IB();
    try {
        if (!main.isConnected())
            m_env.dm->ConnectIB();
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    if (!prompter().confirm(QStringLiteral("Löschen bis einschließlich %1 jetzt ausführen?").arg(year), {}, true))
        return;

    OldDataRequest request;
    request.year = year;
    request.federation = m_env.state && m_env.state->vVerband;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            request.kinds.insert(it.key());
    {
        WaitCursor wait;
        const BookkeepingAccess bookkeeping = m_env.bookkeeping;
        m_report = DeleteOldData(main, [&bookkeeping] { return bookkeeping.connected(); }, request,
                                 [this](int percent) { m_env.setProgress(percent); });
    }
    if (m_report.failure.isEmpty())
        prompter().information(m_report.text());
    else
        prompter().error(m_report.text());
}

void ShowDataDelete(const ToolsEnvironment& env, QWidget* parent)
{
    TfDataDelete dialog(env, parent);
    dialog.exec();
}

} // namespace qel
