/*
 * One dialog class serves two kinds of federation person rows, the kind choosing caption, object
 * name and which fields appear: the board gets function and position boxes, a signing-authority
 * check and an invoice-footer line, the office a free-text function. A member can be picked;
 * copyMember then writes the member's name, address, phones and mail into the row, setting only
 * fields whose value differs. FormActivate puts the row into edit, fills the boxes, opens the
 * picker and copies the member again when the row has one. OK refuses a row without function or
 * name before posting it.
 */
#include "federation_clubs/ui/TfVBPersonMask.h"

#include "federation_clubs/BoardRules.h"
#include "federation_clubs/ui/BoardDialogSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/settings/Storage.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TfrPLZ_Ort1.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace qel {

TfVBPersonMask::TfVBPersonMask(Kind kind, AppContext& context, RecordSet& rows, QWidget* parent)
    : RecordForm(context, rows,
                 kind == Kind::Board ? QStringLiteral("Vorstandsmitglied") : QStringLiteral("Geschäftsstellenmitglied"),
                 kind == Kind::Board ? QStringLiteral("TfVBVorstMask") : QStringLiteral("TfVBGstMask"), parent),
      m_kind(kind), m_rows(rows)
{
    const bool board = kind == Kind::Board;
    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    FormFields f(*m_binding, form);

    // The picker's callback ignores the key it receives and copies from the picker's current row.
    m_member = AddMemberPicker(f, context.mainDatabase(), this, [this](qint64) { copyMember(); });
    m_member->setSQL(FederationPersonMemberSql());

    m_name = f.text(QStringLiteral("Name:"), QStringLiteral("NAME"));
    f.text(QStringLiteral("Vorname:"), QStringLiteral("VORNAME"));
    f.text(QStringLiteral("Straße:"), QStringLiteral("STRASSE"));
    auto* places = f.frame(new TfrPLZ_Ort1, QStringLiteral("PLZ"), QStringLiteral("ORT"));
    // The postal-code lookup is set up only when a data module exists; without it the frame still
    // binds PLZ and ORT.
    if (TDM* dm = context.dataModule())
        places->setPlaces(*dm, context.settings());
    f.text(QStringLiteral("Telefon:"), QStringLiteral("TEL"));
    f.text(QStringLiteral("Mobil:"), QStringLiteral("MOBIL"));
    f.text(QStringLiteral("Email:"), QStringLiteral("EMAIL"));
    if (board) {
        const BoardRoleBoxes roles = AddBoardRoleRows(f, FederationBoardPositions(), this);
        m_functionBox = roles.function;
        m_position = roles.position;
        f.check(QStringLiteral("zeichnungsberechtigt"), QStringLiteral("ZB"));
    } else {
        // Only the office gets this line edit; for the board m_functionEdit stays null and the
        // function comes from the role box.
        m_functionEdit = f.text(QStringLiteral("Funktion:"), QStringLiteral("FUNKTION"));
    }
    f.date(QStringLiteral("von:"), QStringLiteral("VON"));
    f.date(QStringLiteral("bis:"), QStringLiteral("BIS"));
    f.check(QStringLiteral("Aktiv:"), QStringLiteral("AKTIV"));
    if (board) {
        f.text(QStringLiteral("Vorstandsinformationen in Rechnungsfusszeile:"), QStringLiteral("R_INFO"))
            ->setToolTip(QStringLiteral("f. Rechnungsfußdaten, falls abweichend von Mitgliedsdaten"));
    }
    addPage(general, QStringLiteral("Allgemein"));
    addPage(RemarkPage(*m_binding), QStringLiteral("Bemerkung"));
    // An empty page: no fields are bound on it.
    addPage(new QWidget, QStringLiteral("Anwender-Felder"));
    okCancel()->setOkHandler([this] { return okClicked(); });
    layOut();
}

void TfVBPersonMask::FormActivate()
{
    if (m_rows.currentRow() >= 0 && !m_rows.isEditing())
        m_binding->edit();
    if (m_functionBox)
        FillFunctionBox(*m_functionBox, m_context.mainDatabase());
    OpenPickerBox(*m_member);
    m_binding->refresh();
    // A row with a member is refreshed from the member on every activation, so the member's
    // current data overwrite what the row held.
    if (m_rows.value(QStringLiteral("ID_MG")).toInt64() > 0)
        copyMember();
    m_pages->setCurrentIndex(0);
}

void TfVBPersonMask::chooseMember(qint64 idMg)
{
    // A key the picker cannot find changes nothing, not even ID_MG.
    if (!m_member->Find(QStringLiteral("ID_MG"), idMg))
        return;
    m_binding->setValue(QStringLiteral("ID_MG"), idMg);
    copyMember();
}

// The picker's current row (the row's member) into the row.
void TfVBPersonMask::copyMember()
{
    // No current picker row, no copy.
    if (m_member->currentKey().isEmpty())
        return;
    // Pairs of row field and picker column; only the phones are renamed, TEL coming from TEL_D and
    // MOBIL from TEL_FUNK.
    const struct {
        const char* field;
        const char* from;
    } copies[] = {
        {"ID_MG", "ID_MG"}, {"NAME", "NAME"}, {"VORNAME", "VORNAME"}, {"STRASSE", "STRASSE"}, {"PLZ", "PLZ"},
        {"ORT", "ORT"},     {"TEL", "TEL_D"}, {"MOBIL", "TEL_FUNK"},  {"EMAIL", "EMAIL"},
    };
    for (const auto& copy : copies) {
        const QString field = QString::fromLatin1(copy.field);
        const Value value = m_member->FieldByName(QString::fromLatin1(copy.from));
        // Only differing values are set, so a copy that changes nothing leaves the row unmodified.
        if (m_rows.value(field) != value)
            m_binding->setValue(field, value);
    }
}

bool TfVBPersonMask::okClicked()
{
    Prompter& prompter = m_context.prompter();
    // The function is checked before the name; focus goes to whichever function widget this kind
    // has.
    if (m_rows.value(QStringLiteral("FUNKTION")).toString().trimmed().isEmpty()) {
        prompter.error(QStringLiteral("Bitte geben Sie ein Funktion an."));
        if (m_functionBox)
            m_functionBox->setFocus();
        else
            m_functionEdit->setFocus();
        return false;
    }
    if (m_rows.value(QStringLiteral("NAME")).toString().trimmed().isEmpty()) {
        prompter.error(QStringLiteral("Bitte geben Sie einen Namen an."));
        m_name->setFocus();
        return false;
    }
    return m_binding->post();
}

bool TfVBPersonMask::eventFilter(QObject* watched, QEvent* event)
{
    // Only the board has choice boxes; the event is swallowed when IsTypingIntoChoiceBox says so.
    if (m_functionBox && IsTypingIntoChoiceBox(watched, event, {m_functionBox, m_position}))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace qel
