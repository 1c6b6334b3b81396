/*
 * Builds and drives the form-set sub-page for either the federation or a club level. The inner tab
 * "Formulare" holds a read-only grid whose rows are created, copied and edited only through
 * TfFormSetMask. The second tab holds two combo boxes bound to the owner's REFORMULAR and
 * MAHNFORMULAR columns. Switching tabs keeps the two sides consistent: leaving the grid tab closes
 * it, which writes pending changes, and coming back reloads it. Each dialog ends with a grid
 * refresh and a reopen of the boxes, so newly written sets are listed at once.
 */
#include "federation_clubs/ui/FormSetPage.h"

#include "federation_clubs/ui/TfFormSetMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/grid/ui/GridView.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/widgets/controls/TNSQLComboBox.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

// Column names of a set's name and type; the boxes link and display by the name, and a set is
// found again after a dialog by name plus type.
const QString kName = QStringLiteral("FORMULAR");
const QString kType = QStringLiteral("TYP");

// The explanatory text shown on the club level only, as lines joined by newlines (one empty line
// separates the two paragraphs).
QString reminderNote()
{
    return QStringList{
        QStringLiteral("Es wird für alle Mahnungen der gleiche Formularsatz verwendet: der hier gewählte Name"),
        QStringLiteral("mit dem Typ M1 für die 1. und dem Typ M2 für die 2. Mahnung. Die Unterschiede"),
        QStringLiteral("zwischen der 1. und 2. Mahnung (Titel, Texte, Zahlungsziel) werden in der Tabelle"),
        QStringLiteral("\"Formulare\" beim Typ M1 und M2 eingegeben."),
        QString(),
        QStringLiteral("Mitgeliefert ist der Formularsatz \"Standard\". Gedruckt wird er mit den"),
        QStringLiteral("Berichtsdefinitionen des Programms: VE_MAHNUNG für Mahnungen, VE_RECHNUNG für Rechnungen."),
        QStringLiteral("Das Layout ändern Sie unter Extras › Report-Verwaltung ... › Report-Zuordnung (empfohlen):"),
        QStringLiteral("die Definition kopieren, im Report-Designer anpassen, als aktiv markieren und als"),
        QStringLiteral("Reportdatei speichern."),
    }.join(u'\n');
}

} // namespace

FormSetPage::FormSetPage(FormSetLevel level, AppContext& context, FormBinding& owner, std::function<int()> ownerKey,
                         QWidget* parent)
    : QWidget(parent), m_level(level), m_context(context), m_owner(owner), m_ownerKey(std::move(ownerKey))
{
    const bool federation = level == FormSetLevel::Federation;
    setObjectName(QStringLiteral("TabRechnungsform"));
    m_inner = new QTabWidget(this);
    m_inner->setObjectName(QStringLiteral("PC_Form"));

    m_grid = new TfrTabG;
    m_grid->setObjectName(QStringLiteral("frTabF"));
    m_grid->setLayoutStore(&context.layouts());
    // Typing into the grid is switched off, so every change goes through the dialog that insert,
    // double click and copy open.
    m_grid->Grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setupUB(federation ? 2 : 1, QStringLiteral("Formular kopieren"), QStringLiteral("Formular kopieren"),
                    [this] { copyFormSet(); });
    m_grid->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newFormSet(); });
    m_grid->setEditedByForm([this] { editFormSet(); });
    // A new set belongs to the sender and is an invoice set until the dialog says otherwise;
    // a copy keeps the values of the set it was copied from.
    m_grid->CD().addHook(RecordSet::Event::AfterInsert, [this](RecordSet& set) {
        // A copy fills the new row itself, so the defaults would overwrite the copied values; the
        // flag skips them.
        if (m_copying)
            return;
        // The owner column depends on the level, and the key is read at insert time, so it is
        // always the sender currently shown.
        set.setValue(FormSetOwnerField(m_level), m_ownerKey());
        set.setValue(QStringLiteral("TYP"), QStringLiteral("R"));
        set.setValue(QStringLiteral("FORMFILE"), FormFileOfType(m_level, QStringLiteral("R")));
    });
    m_inner->addTab(m_grid, QStringLiteral("Formulare"));

    auto* current = new QWidget;
    auto* currentLayout = new QVBoxLayout(current);
    auto* form = new QFormLayout;
    // Each box lists the FORMULAR names from the main database and is bound to a column of the
    // owner's row, so a choice is saved with that row, not with the grid.
    auto box = [&](const QString& name, const QString& field) {
        auto* b = new TNSQLComboBox;
        b->setObjectName(name);
        b->setSQLDataBase(&context.mainDatabase());
        b->setLinkField(kName);
        b->setDisplayedFields(kName);
        m_owner.bind(b, field);
        return b;
    };
    m_invoiceBox = box(QStringLiteral("cbReFormular"), QStringLiteral("REFORMULAR"));
    m_reminderBox = box(QStringLiteral("cbMahnFormular"), QStringLiteral("MAHNFORMULAR"));
    if (federation) {
        form->addRow(QStringLiteral("Aktuelles Rechnungsformular:"), m_invoiceBox);
        form->addRow(QStringLiteral("Aktuelles Mahnungssformular:"), m_reminderBox);
    } else {
        // Club level only: the box plus a button that clears the preset, wrapped in one widget so
        // the form row holds both.
        auto row = [&](TNSQLComboBox* b, const QString& field, QPushButton*& button) {
            auto* w = new QWidget;
            auto* l = new QHBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(b, 1);
            button = new QPushButton(QStringLiteral("Keine Vorgabe, beim Druck wählen"));
            button->setToolTip(
                QStringLiteral("Löscht die Vorgabe und fragt erst beim Druck nach dem gewünschten Formular"));
            button->setAutoDefault(false);
            // Setting an empty Value leaves the column without a preset; the change stays in the
            // owner's binding until that row is saved.
            connect(button, &QPushButton::clicked, this, [this, field] { m_owner.setValue(field, Value()); });
            l->addWidget(button);
            return w;
        };
        form->addRow(QStringLiteral("Aktuelles Rechnungsformular:"),
                     row(m_invoiceBox, QStringLiteral("REFORMULAR"), m_noInvoice));
        form->addRow(QStringLiteral("Aktuelles Mahnungssformular:"),
                     row(m_reminderBox, QStringLiteral("MAHNFORMULAR"), m_noReminder));
        m_noInvoice->setObjectName(QStringLiteral("BitBtn4"));
        m_noReminder->setObjectName(QStringLiteral("BitBtn6"));
    }
    currentLayout->addLayout(form);
    // The reminder note appears only on the club page, matching the buttons above.
    if (!federation) {
        auto* note = new QLabel(reminderNote());
        note->setObjectName(QStringLiteral("lMahnHinweis"));
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        currentLayout->addWidget(note);
    }
    currentLayout->addStretch(1);
    m_inner->addTab(current, federation ? QStringLiteral("Aktuelle Formulare und Fristen")
                                        : QStringLiteral("Aktuelle Formulare "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inner);
    // Connected only after both tabs exist, because adding the first tab already emits
    // currentChanged and would otherwise run innerPageChanged during construction.
    connect(m_inner, &QTabWidget::currentChanged, this, &FormSetPage::innerPageChanged);
}

FormSetPage::~FormSetPage() = default;

void FormSetPage::enter()
{
    {
        // Blocking the signal keeps the reset to page 0 from calling innerPageChanged, which would
        // try to close or reload; both loads follow explicitly instead.
        const QSignalBlocker block(m_inner);
        m_inner->setCurrentIndex(0);
    }
    m_innerPage = 0;
    loadGrid();
    reopenCurrentForms();
}

bool FormSetPage::leave()
{
    return closeGrid();
}

void FormSetPage::loadGrid()
{
    const bool federation = m_level == FormSetLevel::Federation;
    try {
        // The query takes the sender's key as its only parameter, read anew on every load.
        OpenIBBound(*m_grid, FormSetSql(m_level), {m_ownerKey()}, FormSetTable(m_level),
                    federation ? QStringLiteral("VB_FORMS") : QStringLiteral("VE_FORMS"),
                    m_context.state().CurrentUser, m_context.mainDatabase());
    } catch (const Abort&) {
    } catch (const Error& e) {
        // An Abort is dropped without a message; any other error is shown and the grid stays
        // unloaded.
        m_context.prompter().error(e.message());
    }
}

bool FormSetPage::closeGrid()
{
    return m_grid->CloseDataset();
}

void FormSetPage::innerPageChanged(int index)
{
    // Only leaving the grid tab writes the grid. Example: going from page 0 to page 1 with a
    // failing close jumps back to 0 without re-entering this slot, and m_innerPage stays 0.
    if (m_innerPage == 0 && index != 0 && !closeGrid()) {
        // The sets could not be written: the grid stays with them.
        const QSignalBlocker block(m_inner);
        m_inner->setCurrentIndex(0);
        return;
    }
    m_innerPage = index;
    // Arriving on page 0 reloads the grid; arriving on any other page refreshes the boxes, whose
    // lists may have changed through the grid.
    if (index == 0)
        loadGrid();
    else
        reopenCurrentForms();
}

void FormSetPage::reopenCurrentForms()
{
    const int key = m_ownerKey();
    // The flag tells CurrentFormSql which list to give: invoice sets for the first box, reminder
    // sets for the second.
    for (const auto& [box, reminders] : {std::pair{m_invoiceBox, false}, std::pair{m_reminderBox, true}}) {
        // The box is closed before its SQL is replaced, and each box opens in its own try, so one
        // failing box still lets the other open.
        box->Close();
        box->setSQL(CurrentFormSql(m_level, reminders), {key});
        try {
            box->Open();
        } catch (const Error& e) {
            m_context.prompter().error(e.message());
        }
    }
    // Refreshing the binding makes both boxes show the owner row's values again after their lists
    // were reloaded.
    m_owner.refresh();
}

void FormSetPage::newFormSet()
{
    // While a dialog is open, or while the grid is unloaded, the call does nothing, which prevents
    // a second dialog from a repeated insert.
    if (m_dialogOpen || !m_grid->CD().isOpen())
        return;
    try {
        // The AfterInsert hook fills owner, type R and its form file into the appended row before
        // the dialog shows it.
        m_grid->CD().append();
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
        return;
    }
    runDialog();
}

void FormSetPage::editFormSet()
{
    // Editing needs a current row; an empty grid gives currentRow() below 0 and nothing happens.
    if (m_dialogOpen || !m_grid->CD().isOpen() || m_grid->CD().currentRow() < 0)
        return;
    if (beforeEdit && !beforeEdit())
        return;
    runDialog();
}

void FormSetPage::copyFormSet()
{
    RecordSet& sets = m_grid->CD();
    if (m_dialogOpen || !sets.isOpen() || sets.currentRow() < 0)
        return;
    if (!m_context.prompter().confirm(QStringLiteral("Formularsatz kopieren?")))
        return;
    // The flag is reset on both the error and the success path, so later inserts get their
    // defaults again.
    m_copying = true;
    try {
        AppendFormSetCopy(sets);
    } catch (const Error& e) {
        m_copying = false;
        // A failed copy may leave a half-filled appended row; cancelling it keeps the grid from
        // writing it on close.
        if (sets.isEditing())
            sets.cancel();
        m_context.prompter().error(e.message());
        return;
    }
    m_copying = false;
    runDialog();
}

void FormSetPage::runDialog()
{
    RecordSet& sets = m_grid->CD();
    m_dialogOpen = true;
    {
        // The dialog lives in its own scope, so it is destroyed before the grid is refreshed.
        TfFormSetMask dialog(m_level, m_context, sets, m_context.dialogParent());
        dialog.FormActivate();
        if (dialogRunner)
            dialogRunner(dialog);
        else
            dialog.exec();
    }
    m_dialogOpen = false;
    // Anything the dialog left unposted, for instance after Cancel, is discarded rather than
    // written later.
    if (sets.isEditing())
        sets.cancel();
    // The grid is read again with the set written; the set stays current, found by its name
    // and type (a reminder name holds an M1 and an M2 set).
    const Value name = sets.currentRow() >= 0 ? sets.value(kName) : Value();
    const Value type = sets.currentRow() >= 0 ? sets.value(kType) : Value();
    // When the refresh fails the boxes are not reopened either.
    if (!m_grid->Refresh())
        return;
    // With no current row, or a row without a name, no row is located again.
    if (!name.isEmpty())
        sets.locate({kName, kType}, {name, type});
    reopenCurrentForms();
}

} // namespace qel
