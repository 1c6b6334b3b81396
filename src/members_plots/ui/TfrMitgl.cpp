/*
 * Member picker: OpenBoxes loads the members of club aIDVE into the combo box, archived ones too
 * when ArchivMode is set. It puts the box silently on aIDMG and shows that member's data in the
 * read-only edits. A choice by the user goes through MBoxClick, which stores the member's ID_MG
 * and ID_VE in aIDMG and aIDVE and emits memberChosen. The host must set MSrc and the public
 * fields before OpenBoxes, because the query is built from them at that moment.
 */
#include "members_plots/ui/TfrMitgl.h"

#include "members_plots/MemberMessages.h"
#include "members_plots/MemberQueries.h"

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TSQLComboBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace qel {

TfrMitgl::TfrMitgl(db::Database& database, QWidget* parent)
    : QWidget(parent),
      m_db(database),
      m_box(new TSQLComboBox(this)),
      m_anrede(new QLineEdit(this)),
      m_vorname(new QLineEdit(this)),
      m_name(new QLineEdit(this)),
      m_strasse(new QLineEdit(this)),
      m_plz(new QLineEdit(this)),
      m_ort(new QLineEdit(this))
{
    m_box->setObjectName(QStringLiteral("MBox"));
    m_box->setSQLDataBase(&m_db);
    // The entry ends with the member number the label names; the chosen key stays ID_MG.
    m_box->setDisplayedFields(QStringLiteral("NAME;VORNAME;ORT;STRASSE;MNR"));
    // The edits only display; the member changes through the box alone.
    for (QLineEdit* e : {m_anrede, m_vorname, m_name, m_strasse, m_plz, m_ort})
        e->setReadOnly(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("MNR:"), this), 0, 0);
    grid->addWidget(m_box, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Anrede:"), this), 1, 0);
    grid->addWidget(m_anrede, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vorname:"), this), 1, 2);
    grid->addWidget(m_vorname, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 2, 0);
    grid->addWidget(m_name, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Strasse:"), this), 2, 2);
    grid->addWidget(m_strasse, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("PLZ:"), this), 3, 0);
    grid->addWidget(m_plz, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ort:"), this), 3, 2);
    grid->addWidget(m_ort, 3, 3);
    // activated comes only from the user, not from setCurrentIndex.
    connect(m_box, &QComboBox::activated, this, &TfrMitgl::MBoxClick);
}

int TfrMitgl::rowOfMember(qint64 idMg) const
{
    // Linear search over the loaded rows. It returns -1 for no match, for an id of 0 or less, or
    // for a missing ID_MG column, which leaves the box without a current entry.
    const RecordSet& rows = m_box->rows();
    const int field = rows.fieldIndex(QStringLiteral("ID_MG"));
    if (idMg <= 0 || field < 0)
        return -1;
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.value(row, field).toInt64() == idMg)
            return row;
    return -1;
}

void TfrMitgl::OpenBoxes()
{
    // Without the host's dataset the box is not reloaded.
    if (!m_source) {
        prompter().information(MemberMessages::DatasetNotSet);
        return;
    }
    const ListQuery q = PickerQuery(aIDVE, ArchivMode);
    try {
        // On an error the method returns before DisplayID, so the edits keep their text.
        m_box->Close();
        m_box->setSQL(q.sql, q.params);
        m_box->Open();
    } catch (const Error& e) {
        prompter().error(e.message());
        return;
    }
    if (aIDMG > 0) {
        const QSignalBlocker block(m_box);
        m_box->setCurrentIndex(rowOfMember(aIDMG));
    }
    DisplayID();
}

void TfrMitgl::MBoxClick(int index)
{
    const RecordSet& rows = m_box->rows();
    if (index < 0 || index >= rows.rowCount())
        return;
    if (m_box->currentIndex() != index) {
        const QSignalBlocker block(m_box);
        m_box->setCurrentIndex(index);
    }
    // Taking the member's club means the next OpenBoxes builds its query with that club.
    aIDMG = rows.value(index, rows.fieldIndex(QStringLiteral("ID_MG"))).toInt64();
    aIDVE = rows.value(index, rows.fieldIndex(QStringLiteral("ID_VE"))).toInt();
    DisplayID();
    emit memberChosen(aIDMG);
}

void TfrMitgl::DisplayID()
{
    // Showing a member is no choice of the user.
    const QSignalBlocker block(m_box);
    const RecordSet& rows = m_box->rows();
    const int row = m_box->currentIndex();
    // Every condition must hold, otherwise all six edits are emptied; e.g. an aIDMG of 0 always
    // shows empty edits.
    const bool shown = m_box->Active() && row >= 0 && row < rows.rowCount()
                    && rows.value(row, rows.fieldIndex(QStringLiteral("ID_MG"))).toInt64() == aIDMG && aIDMG > 0;
    auto text = [&](const char* field) {
        return shown ? rows.value(row, rows.fieldIndex(QString::fromLatin1(field))).toString().trimmed() : QString();
    };
    m_anrede->setText(text("ANREDE"));
    m_vorname->setText(text("VORNAME"));
    m_name->setText(text("NAME"));
    m_strasse->setText(text("STRASSE"));
    m_plz->setText(text("PLZ"));
    m_ort->setText(text("ORT"));
}

} // namespace qel
