/*
 * A read-only dialog that shows an asset's depreciation schedule as tab-separated text built by
 * scheduleText; its only button closes it.
 */
#include "bookkeeping/ui/TfWertverlauf.h"

#include "foundation/app/AppContext.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel {

TfWertverlauf::TfWertverlauf(AppContext& context, const std::vector<T_AFA>& schedule, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfWertverlauf"));
    setWindowTitle(QStringLiteral("Wertentwicklung"));
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setPlainText(scheduleText(schedule));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addWidget(buttons);
    resize(420, 360);
    context.formScale(*this);
}

QString TfWertverlauf::scheduleText(const std::vector<T_AFA>& schedule)
{
    // A heading and a rule of 46 dashes come first, so an empty schedule still shows two lines.
    QStringList lines{QStringLiteral("Jahr\tAfA\tRestwert"), QString(46, QLatin1Char('-'))};
    // The test i + 1 < size stops before the last row and, unlike size - 1, cannot wrap for an
    // empty vector: with three rows, only the first two are listed.
    for (size_t i = 0; i + 1 < schedule.size(); ++i) {
        const T_AFA& row = schedule[i];
        lines << QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(row.Jahr)
                     .arg(row.Afa.toString(2, QLatin1Char(',')), row.Endwert.toString(2, QLatin1Char(',')), row.Text);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qel
