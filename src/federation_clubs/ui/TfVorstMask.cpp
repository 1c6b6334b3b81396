/*
 * Builds the dialog that edits one board row of the RecordSet it is given, and checks and hands it
 * on when OK is pressed. The constructor lays out three things through the form binding: the
 * member picker with a summary label, the function and position boxes, and the row's own fields.
 * It also follows the dataset so that the summary tracks ID_MG. FormActivate must run before use:
 * it puts the row into edit, fills the function box and points the picker's query at the club's
 * members. Choosing a member copies its key and board line into the row, and okClicked checks the
 * row, posts it and calls the saver.
 */
#include "federation_clubs/ui/TfVorstMask.h"

#include "federation_clubs/BoardRules.h"
#include "federation_clubs/ui/BoardDialogSupport.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace qel {

TfVorstMask::TfVorstMask(AppContext& context, RecordSet& board, Saver saver, QWidget* parent)
    : RecordForm(context, board, QStringLiteral("Vorstandsmitglied"), QStringLiteral("TfVorstMask"), parent),
      m_board(board), m_saver(std::move(saver))
{
    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    FormFields f(*m_binding, form);

    // The picker reports the chosen key through this callback, which routes it to chooseMember.
    m_member = AddMemberPicker(f, context.mainDatabase(), this, [this](qint64 idMg) { chooseMember(idMg); });
    m_memberData = new QLabel;
    m_memberData->setObjectName(QStringLiteral("lMitgliedDaten"));
    m_memberData->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An empty caption puts the member summary in the value column under the picker.
    form->addRow(QString(), m_memberData);

    const BoardRoleBoxes roles = AddBoardRoleRows(f, ClubBoardPositions(), this);
    m_function = roles.function;
    m_position = roles.position;

    f.check(QStringLiteral("zeichnungsberechtigt"), QStringLiteral("ZB"));
    f.date(QStringLiteral("von:"), QStringLiteral("VON"));
    f.date(QStringLiteral("bis:"), QStringLiteral("BIS"));
    f.check(QStringLiteral("aktiv"), QStringLiteral("AKTIV"));
    m_info = f.text(QStringLiteral("Vorstandsinformationen in Rechnungsfusszeile:"), QStringLiteral("R_INFO"));
    m_info->setToolTip(QStringLiteral("f. Rechnungsfußdaten, falls abweichend von Mitgliedsdaten"));
    addPage(general, QStringLiteral("Allgemein"));
    addPage(RemarkPage(*m_binding), QStringLiteral("Bemerkung"));
    addPage(new QWidget, QStringLiteral("Anwender-Felder"));
    // okClicked's result decides OK: false keeps the dialog open after a refusal.
    okCancel()->setOkHandler([this] { return okClicked(); });
    layOut();

    // Any change of ID_MG in the dataset refreshes the summary, whoever wrote it; the field name
    // is compared without regard to case.
    connect(&m_board, &RecordSet::valueChanged, this, [this](int field) {
        if (m_board.field(field).name.compare(QLatin1String("ID_MG"), Qt::CaseInsensitive) == 0)
            showMemberData();
    });
}

int TfVorstMask::clubKey() const
{
    // The row's own club; a row without one belongs to the current club.
    const int own = m_board.value(QStringLiteral("ID_VE")).toInt();
    // A null or missing ID_VE reads as 0 here, so such a row falls back to the state's pID_VE.
    return own > 0 ? own : m_context.state().pID_VE;
}

void TfVorstMask::FormActivate()
{
    // With no current row (-1) nothing is put into edit, and a row already in edit is not edited
    // again.
    if (m_board.currentRow() >= 0 && !m_board.isEditing())
        m_binding->edit();
    FillFunctionBox(*m_function, m_context.mainDatabase());
    const int club = clubKey();
    // Only mode "VE" with a club key above 0 limits the picker: e.g. "VE" and club 12 bind 12 as
    // the one parameter, while another mode or club 0 runs the general query without parameters.
    const bool ofOneClub = modus == u"VE" && club > 0;
    m_member->setSQL(ClubBoardMemberSql(ofOneClub), ofOneClub ? db::Params{club} : db::Params{});
    OpenPickerBox(*m_member);
    // Runs after edit and after the picker is opened, so the controls show the values of the row
    // now in edit.
    m_binding->refresh();
    showMemberData();
    // Every activation starts on the first page.
    m_pages->setCurrentIndex(0);
}

void TfVorstMask::chooseMember(qint64 idMg)
{
    // A key of 0 or below means no member was chosen and changes nothing.
    if (idMg <= 0)
        return;
    // ID_MG is written only when it differs, yet R_INFO is read again even for the same member.
    if (m_board.value(QStringLiteral("ID_MG")).toInt64() != idMg)
        m_binding->setValue(QStringLiteral("ID_MG"), idMg);
    QString info;
    try {
        info = ReadBoardInfo(m_context.mainDatabase(), idMg);
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        // On a read failure ID_MG has already been set, while R_INFO keeps its old value.
        return;
    }
    // An empty board line stores a null value rather than an empty string.
    m_binding->setValue(QStringLiteral("R_INFO"), info.isEmpty() ? Value() : Value(info));
}

void TfVorstMask::showMemberData()
{
    // A row without a member passes 0 as the key.
    m_memberData->setText(MemberSummary(m_context.mainDatabase(), m_board.value(QStringLiteral("ID_MG")).toInt64()));
}

QString TfVorstMask::shownMemberName() const
{
    return m_member->currentText();
}

bool TfVorstMask::okClicked()
{
    Prompter& prompter = m_context.prompter();
    // The member is checked before the function, and focus goes to the control that is missing.
    if (m_board.value(QStringLiteral("ID_MG")).toInt64() <= 0) {
        prompter.error(QStringLiteral("Bitte wählen Sie ein Mitglied aus."));
        m_member->setFocus();
        return false;
    }
    // A function of only blanks counts as empty.
    if (m_board.value(QStringLiteral("FUNKTION")).toString().trimmed().isEmpty()) {
        prompter.error(QStringLiteral("Bitte geben Sie ein Funktion an."));
        m_function->setFocus();
        return false;
    }
    // If posting fails, false keeps the dialog open with the row unposted.
    if (!m_binding->post())
        return false;
    try {
        // Without a saver the posted row is not written here.
        if (m_saver)
            m_saver();
    } catch (const std::exception&) {
        prompter.error(QStringLiteral("Fehler beim Speichern.\n(evtl. Kombination Person/Funktion/Von... mehrfach)\n"
                                      "Bitte erfassen Sie auch erst die Mitglieder \ndes Vorstands in der Mitgliederliste"));
        // The row was not written; it goes back to what it was.
        m_board.cancelUpdates();
    }
    // True also after a failed save, unlike the refusals above: the message has been shown and the
    // row's updates cancelled.
    return true;
}

bool TfVorstMask::eventFilter(QObject* watched, QEvent* event)
{
    // Events that IsTypingIntoChoiceBox reports for the function or position box are swallowed;
    // all others go to the base filter.
    if (IsTypingIntoChoiceBox(watched, event, {m_function, m_position}))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace qel
