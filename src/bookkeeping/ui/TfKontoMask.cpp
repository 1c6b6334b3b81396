/*
 * Edits the current row of the accounts record set through a FormBinding. The constructor binds
 * each control to a column: kind buttons to ART, the group list to KOGRUPPE, and number, text, tax
 * code, opening balance and NEG. On first show, FormActivate puts the row into edit, defaults NEG
 * and fills the group and tax code lists. Choosing a group rewrites KONTO through
 * BereichBoxChange. The OK/Cancel frame is attached to the same binding, and its OK button is
 * disabled for a locked year.
 */
#include "bookkeeping/ui/TfKontoMask.h"

#include "bookkeeping/BookkeepingModule.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/MoneyEdit.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// These are the stored ART codes in button-id order, so the radio button with id i writes
// KindValues[i]: Einnahmekonto is E, Ausgabekonto A, Geldkonto G and Vermögenskonto V. Keep the
// captions below in the same order.
const QStringList KindValues{QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("V")};

} // namespace

TfKontoMask::TfKontoMask(AppContext& context, RecordSet& accounts, bool locked, QWidget* parent)
    : QDialog(parent), m_context(context), m_accounts(accounts), m_binding(std::make_unique<FormBinding>(accounts))
{
    setObjectName(QStringLiteral("TfKontoMask"));
    setWindowTitle(QStringLiteral("Konto - Kontenrahmen"));
    m_binding->askBeforeEscape(*this);

    auto* kindBox = new QGroupBox(QStringLiteral("Art:"));
    kindBox->setObjectName(QStringLiteral("rgArt"));
    auto* kindLayout = new QGridLayout(kindBox);
    m_kind = new QButtonGroup(this);
    const QStringList captions{QStringLiteral("Einnahmekonto"), QStringLiteral("Ausgabekonto"), QStringLiteral("Geldkonto"),
                               QStringLiteral("Vermögenskonto")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i]);
        m_kind->addButton(button, i);
        // Two columns: ids 0 and 1 fill the first grid row, ids 2 and 3 the second.
        kindLayout->addWidget(button, i / 2, i % 2);
    }
    m_binding->bind(m_kind, QStringLiteral("ART"), KindValues);

    m_groups = new TNSQLComboBox;
    m_groups->setObjectName(QStringLiteral("BereichBox"));
    m_groups->setLinkField(QStringLiteral("GRUPPE"));
    m_groups->setDisplayedFields(QStringLiteral("GRUPPE;ART"));
    m_binding->bind(m_groups, QStringLiteral("KOGRUPPE"));
    connect(m_groups, &TNSQLComboBox::keyChosen, this, [this](const Value& key) {
        // An empty key, meaning no entry was chosen, leaves the number and the group untouched.
        if (!key.isEmpty())
            BereichBoxChange(key.toString());
    });

    m_number = m_binding->bind(new QLineEdit, QStringLiteral("KONTO"));
    m_number->setObjectName(QStringLiteral("eKonto"));
    m_text = m_binding->bind(new QLineEdit, QStringLiteral("TEXT"));
    m_text->setObjectName(QStringLiteral("eText"));

    m_taxCodes = new TNSQLComboBox;
    m_taxCodes->setObjectName(QStringLiteral("STBox"));
    m_taxCodes->setSQLDataBase(&m_context.mainDatabase());
    m_taxCodes->setLinkField(QStringLiteral("STCODE"));
    m_taxCodes->setDisplayedFields(QStringLiteral("STCODE;PROZENT"));
    // Each code once, with its latest rate.
    m_taxCodes->setSQL(QStringLiteral("select S.STCODE, S.PROZENT from T_STCODE S "
                                      "where S.BEGINN = (select max(X.BEGINN) from T_STCODE X where X.STCODE = S.STCODE)"));
    // Editable, so a code can be typed as well as picked from the list.
    m_taxCodes->setEditable(true);
    m_binding->bind(m_taxCodes, QStringLiteral("STCODE"));

    m_opening = m_binding->bind(new MoneyEdit, QStringLiteral("ANFSTAND"));
    m_opening->setObjectName(QStringLiteral("eAnfstand"));
    m_opening->setDecimals(2);
    auto* negative = new QCheckBox(QStringLiteral("Negative Werte zulässig"));
    negative->setObjectName(QStringLiteral("cbNeg"));
    m_binding->bind(negative, QStringLiteral("NEG"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Bereich"), m_groups);
    form->addRow(QStringLiteral("Nummer"), m_number);
    form->addRow(QStringLiteral("Bezeichn.:"), m_text);
    form->addRow(QStringLiteral("Steuercode:"), m_taxCodes);
    form->addRow(QStringLiteral("Anfangsstand"), m_opening);
    form->addRow(negative);

    m_okCancel = new TfrmOkCancel(this);
    m_okCancel->attach(*m_binding);
    // A locked year can still be viewed, but OK cannot be pressed.
    m_okCancel->OKBtn()->setEnabled(!locked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindBox);
    layout->addLayout(form);
    layout->addWidget(m_okCancel);
    m_context.formScale(*this);
}

TfKontoMask::~TfKontoMask() = default;

void TfKontoMask::showEvent(QShowEvent* event)
{
    // Only the first show activates the dialog, so showing it again does not reopen the lists or
    // re-enter edit.
    if (!m_activated)
        FormActivate();
    QDialog::showEvent(event);
}

void TfKontoMask::FormActivate()
{
    m_activated = true;
    // An existing row that is not in edit and cannot be put into edit ends activation here, and
    // both lists stay unopened. A new row (no current row), a row already in edit, or a row whose
    // edit succeeds goes on.
    if (m_accounts.currentRow() >= 0 && !m_accounts.isEditing() && !m_binding->edit())
        return;
    const QString neg = m_accounts.value(QStringLiteral("NEG")).toString();
    // Any NEG other than J or N, for example an empty value on a new row, is defaulted to N.
    if (neg != QLatin1String("J") && neg != QLatin1String("N"))
        m_binding->setValue(QStringLiteral("NEG"), QStringLiteral("N"));
    const QString groups = m_context.state().vVerband ? QStringLiteral("T_VB_KONTENGR") : QStringLiteral("T_VE_KONTENGR");
    TDMBu* books = m_context.bookkeeping();
    m_groups->setSQLDataBase(books ? &books->FB() : nullptr);
    m_groups->setSQL(QStringLiteral("select GRUPPE, ART from %1 order by GRUPPE").arg(groups));
    runGuarded([this] {
        m_groups->Open();
        m_taxCodes->Open();
    }, m_context.prompter());
    // Refreshed last, after NEG was defaulted and both lists were opened, so the controls show the
    // row as it now stands.
    m_binding->refresh();
}

void TfKontoMask::BereichBoxChange(const QString& group)
{
    // Worked case: with group 4 and number 1200, confirming gives 4 + 200 = 4200. mid(1, 3) keeps
    // at most the three characters after the first, so 12005 also becomes 4200. Declining keeps
    // the number, but KOGRUPPE is still set below.
    const QString number = m_accounts.value(QStringLiteral("KONTO")).toString().trimmed();
    if (number.isEmpty()) {
        m_binding->setValue(QStringLiteral("KONTO"), group);
    } else if (m_context.prompter().confirm(QStringLiteral("Konto ändern?"))) {
        m_binding->setValue(QStringLiteral("KONTO"), group + number.mid(1, 3));
    }
    m_binding->setValue(QStringLiteral("KOGRUPPE"), group);
}

} // namespace qel
