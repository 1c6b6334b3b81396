/*
 * Builds the club form's sub-page for the invoice recipient. The recipient columns are bound to
 * the club row through FormFields, and a box lists board-member candidates. enter() reads the
 * candidates for the club key, lists them with a trailing "Leer" entry and selects the one
 * matching the stored name. chooseEntry() writes the chosen candidate's values into the bound row,
 * and leave() empties the box and the list again. Box indexes line up with m_candidates, so both
 * must always be filled and cleared together.
 */
#include "federation_clubs/ui/ClubRecipientPage.h"

#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TDBJNCheckBox.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qel {

namespace {

// Caption of the last box entry; its index lies past every candidate, so chooseEntry writes a
// default-constructed, empty candidate for it.
const QString kEmpty = QStringLiteral("Leer");

} // namespace

ClubRecipientPage::ClubRecipientPage(AppContext& context, FormBinding& club, std::function<int()> clubKey,
                                     QWidget* parent)
    : QWidget(parent), m_context(context), m_club(club), m_clubKey(std::move(clubKey))
{
    setObjectName(QStringLiteral("TabRechnungsempfaenger"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FormFields f(club, form);

    m_board = new QComboBox;
    m_board->setObjectName(QStringLiteral("VSTBox"));
    m_board->setToolTip(QStringLiteral("Übernimmt ausgewähltes Vorstandsmitglied als Rechnungsempfänger"));
    form->addRow(QStringLiteral("Vorstandsmitglieder:"), m_board);
    // activated is emitted only for a user's choice, not for setCurrentIndex in enter(), so
    // showing the current recipient writes nothing back into the row.
    connect(m_board, &QComboBox::activated, this, &ClubRecipientPage::chooseEntry);

    f.text(QStringLiteral("Anrede:"), QStringLiteral("RANREDE"));
    f.text(QStringLiteral("Name:"), QStringLiteral("RNAME"));
    f.text(QStringLiteral("Vorname:"), QStringLiteral("RVORNAME"));
    f.text(QStringLiteral("Strasse:"), QStringLiteral("RSTRASSE"));
    auto* places = f.frame(new TfrPLZ_Ort1, QStringLiteral("RPLZ"), QStringLiteral("RORT"));
    // The place frame gets its place lists only when a data module exists; without one it stays
    // unfilled.
    if (TDM* dm = context.dataModule())
        places->setPlaces(*dm, context.settings());
    f.text(QStringLiteral("Email:"), QStringLiteral("REMAIL"))
        ->setToolTip(QStringLiteral("Emailadresse Rechnungsempfänger, falls vorhanden"));
    f.check(QStringLiteral("Optional Zeile mit Vereinsnamen vor Empfänger"), QStringLiteral("RVN_ZEILE1"))
        ->setToolTip(QStringLiteral("Wenn angekreuzt, wird auf Rechnung vor dem Empfänger der Vereinsname gedruckt"));
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("Hinweis:\nWenn kein  Rechnungsempfänger eingetragen wird,\n"
                                           "wird automatisch der Verein als Rechnungsempfänger \nübernommen."));
    layout->addWidget(note);
    layout->addStretch(1);
}

ClubRecipientPage::~ClubRecipientPage() = default;

void ClubRecipientPage::enter()
{
    m_board->clear();
    m_candidates.clear();
    // A failed read is reported and leaves m_candidates empty, so the box then holds only "Leer".
    try {
        m_candidates = ReadRecipientCandidates(m_context.mainDatabase(), m_clubKey());
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    for (const RecipientCandidate& c : std::as_const(m_candidates))
        m_board->addItem(c.entryText());
    m_board->addItem(kEmpty);
    // Both sides are trimmed before comparing, so surrounding spaces in the row or in a candidate
    // do not block a match.
    const QString name = m_club.value(QStringLiteral("RNAME")).toString().trimmed();
    const QString first = m_club.value(QStringLiteral("RVORNAME")).toString().trimmed();
    // With three candidates and an empty stored name and first name, no candidate matches and
    // shown becomes 3, the "Leer" entry; a filled recipient that is no candidate keeps -1, and the
    // box shows no entry.
    int shown = -1;
    for (int i = 0; i < m_candidates.size() && shown < 0; ++i)
        if (m_candidates[i].name.trimmed() == name && m_candidates[i].vorname.trimmed() == first)
            shown = i;
    if (shown < 0 && name.isEmpty() && first.isEmpty())
        shown = m_board->count() - 1;
    m_board->setCurrentIndex(shown);
}

void ClubRecipientPage::leave()
{
    m_board->clear();
    m_candidates.clear();
}

void ClubRecipientPage::chooseEntry(int index)
{
    if (index < 0 || index >= m_board->count())
        return;
    RecipientCandidate chosen;  // "Leer": every recipient column empty
    // Only indexes below the candidate count copy a candidate; the "Leer" index keeps the empty
    // default.
    if (index < m_candidates.size())
        chosen = m_candidates.at(index);
    for (const RecipientValue& v : RecipientValuesOf(chosen)) {
        Value value;
        // RID_MG stores the key, or null when it is not positive; every other column stores null
        // for empty text, so "Leer" nulls all recipient columns.
        if (v.field == u"RID_MG")
            value = v.key > 0 ? Value(v.key) : Value();
        else
            value = v.text.isEmpty() ? Value() : Value(v.text);
        // A refused write stops the loop, and columns written before it keep their new values.
        if (!m_club.setValue(v.field, value))
            return;
    }
}

} // namespace qel
