#include "exchange/ui/TfXMLPackages.h"

#include "exchange/ui/TfXMLPackageDialogs.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Abort.h"
#include "foundation/data/UserValues.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/grid/ColumnTitles.h"
#include "foundation/grid/GridTableModel.h"
#include "foundation/grid/ui/TfrTabG.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/pickers/ui/BoundSelect.h"
#include "foundation/sql/SqlHelpers.h"

#include <QAction>
#include <algorithm>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

namespace {

const QString FormKey = QStringLiteral("XMLPAKET");

struct StandardPackage {
    const char* caption;
    const char* hint;
    const char* procedure;
};

const StandardPackage StandardPackages[] = {
    {"Erzeuge Standardpaket für alle Vereinsdaten", "Erzeugt ein vorgegebenes Standardpaket für alle Vereinsdaten ", "P_INS_XML_PK_VE_FULL"},
    {"Erzeuge Standardpaket für alle FIBU-Daten", "Erzeugt ein vorgegebenes Standardpaket für alle FIBU-Daten des aktuellen Mandanten", "P_INS_XML_PK_FIBU_FULL"},
    {"Erzeuge Standardpaket für Rechnungsdaten", "", "P_INS_XML_PK_RECHN"},
    {"Erzeuge Paket für XML-Pakete", "", "P_INS_XML_PK_XML"},
    {"Erzeuge Paket für alle Stammdaten", "", "P_INS_XML_PK_ST_FULL"},
    {"Erzeuge Paket für alle Objekt-Daten", "", "P_INS_XML_PK_OBJ_FULL"},
};

} // namespace

TfXMLPackages::TfXMLPackages(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TfXMLPackages"));
    setWindowTitle(QStringLiteral("Verwaltung XML-Pakete"));
    m_headers = new TfrTabG;
    m_headers->setObjectName(QStringLiteral("frTabKopf"));
    m_positions = new TfrTabG;
    m_positions->setObjectName(QStringLiteral("frTabPos"));
    for (TfrTabG* grid : {m_headers, m_positions})
        grid->setLayoutStore(&m_context.layouts());
    // The table a position writes, as a user calls it; its name stays beside it (the
    // definitions and the packages keep the name).
    m_positions->model()->setShownText(QStringLiteral("TABELLE"), [](const Value& value) {
        const QString name = value.toString().trimmed();
        const QString title = TableTitleOf(name);
        return title == name ? name : QStringLiteral("%1 (%2)").arg(title, name);
    });

    auto* standard = new QMenu(this);
    for (const StandardPackage& p : StandardPackages) {
        QAction* action = standard->addAction(QString::fromUtf8(p.caption));
        action->setToolTip(QString::fromUtf8(p.hint));
        const QString procedure = QString::fromUtf8(p.procedure);
        connect(action, &QAction::triggered, this, [this, procedure] { standardPackage(procedure); });
    }
    m_headers->setupUB(1, QStringLiteral("Standardpakete"), QStringLiteral("Erzeugt vorgegebene Standardpakete"), {}, standard);
    auto* copy = new QAction(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setToolTip(QStringLiteral("Paket kopieren"));
    connect(copy, &QAction::triggered, this, &TfXMLPackages::copyPackage);
    m_headers->Navigator()->addAction(copy);

    m_headers->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newHeader(); });
    m_headers->setEditedByForm([this] { editHeader(); });
    m_positions->takeNavigatorAction(QStringLiteral("insert"), this, [this] { newPosition(); });
    m_positions->setEditedByForm([this] { editPosition(); });
    m_headers->CD().addHook(RecordSet::Event::AfterScroll, [this](RecordSet&) {
        if (currentHeader() != m_shownHeader)
            runGuarded([this] { openPositions(); }, m_context.prompter());
    });

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_headers);
    split->addWidget(m_positions);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(900, 640);
    RestoreFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    m_context.formScale(*this);
    runGuarded([this] { openHeaders(); }, m_context.prompter());
}

TfXMLPackages::~TfXMLPackages() = default;

void TfXMLPackages::done(int result)
{
    WriteFormKoord(m_context.mainDatabase(), FormKey, m_context.state().CurrentUser, *this);
    // The positions first; when they cannot be written the headers stay open too.
    if (m_positions->CD().isOpen() && !m_positions->CloseDataset())
        return;
    if (m_headers->CD().isOpen() && !m_headers->CloseDataset())
        return;
    QDialog::done(result);
}

int TfXMLPackages::runDialog(QDialog& dialog)
{
    return m_runner ? m_runner(dialog) : dialog.exec();
}

int TfXMLPackages::currentHeader() const
{
    const RecordSet& set = m_headers->CD();
    return set.isOpen() && set.currentRow() >= 0 ? set.value(QStringLiteral("ID")).toInt() : 0;
}

void TfXMLPackages::openHeaders(int locateId)
{
    if (!m_headers->CloseDataset())
        throw Abort();
    m_headers->OpenIB(QStringLiteral("select * from T_XML_PK_KOPF  "), QStringLiteral("T_XML_PK_KOPF"),
                      QStringLiteral("XML_KOPF"), m_context.state().CurrentUser, m_context.mainDatabase());
    if (locateId > 0)
        m_headers->CD().locate(QStringLiteral("ID"), locateId);
    openPositions();
}

void TfXMLPackages::openPositions()
{
    if (!m_positions->CloseDataset())
        throw Abort();
    m_shownHeader = currentHeader();
    OpenIBBound(*m_positions, QStringLiteral("select P.* from T_XML_PK_POS P where P.ID = ? order by POS"),
                {m_shownHeader}, QStringLiteral("T_XML_PK_POS"), QStringLiteral("XML_POS"),
                m_context.state().CurrentUser, m_context.mainDatabase());
}

void TfXMLPackages::newHeader()
{
    RecordSet& set = m_headers->CD();
    if (m_dialogOpen || !set.isOpen())
        return;
    if (!runGuarded([&] {
            const Value id = GetIBSQLResult(m_context.mainDatabase(), QStringLiteral("ID"),
                                            QStringLiteral("select ID from P_GETNEXT_ID_XML"));
            set.append();
            set.setValue(QStringLiteral("ID"), id);
        }, m_context.prompter()))
        return;
    editHeader();
}

void TfXMLPackages::editHeader()
{
    RecordSet& set = m_headers->CD();
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    const int id = currentHeader();
    if (!runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
            TfXMLKopf dialog(m_context, set, this);
            return runDialog(dialog);
        }))
        return;
    if (m_headers->ApplyPendingUpdates())
        runGuarded([&] { openHeaders(id); }, m_context.prompter());
}

void TfXMLPackages::copyPackage()
{
    const int id = currentHeader();
    if (id <= 0 || m_dialogOpen)
        return;
    if (m_context.prompter().askYesNo(QStringLiteral("Paket kopieren?")) != Prompter::Answer::Yes)
        return;
    setEnabled(false);
    runGuarded([&] { ExecuteIBSQL(m_context.mainDatabase(), QStringLiteral("execute procedure P_CLONE_XML_PAKET(?)"), {id}); },
               m_context.prompter());
    runGuarded([&] { openHeaders(id); }, m_context.prompter());
    setEnabled(true);
}

void TfXMLPackages::standardPackage(const QString& procedure)
{
    // The procedure names come from the fixed list above.
    runGuarded([&] { ExecuteIBSQL(m_context.mainDatabase(), QStringLiteral("execute procedure ") + procedure); },
               m_context.prompter());
    runGuarded([&] { openHeaders(currentHeader()); }, m_context.prompter());
}

void TfXMLPackages::newPosition()
{
    RecordSet& set = m_positions->CD();
    if (m_dialogOpen || !set.isOpen())
        return;
    if (m_headers->CD().rowCount() == 0) {
        m_context.prompter().information(QStringLiteral("Bitte legen Sie erst ein Paket im Kopfbereich an"));
        return;
    }
    // The next number after the package's highest, whatever gaps lie below.
    int last = 0;
    const int pos = set.fieldIndex(QStringLiteral("POS"));
    for (int i = 0; i < set.rowCount(); ++i)
        last = std::max(last, set.value(i, pos).toInt());
    if (!runGuarded([&] {
            set.append();
            set.setValue(QStringLiteral("ID"), m_shownHeader);
            set.setValue(QStringLiteral("POS"), last + 1);
            set.setValue(QStringLiteral("TYP"), QString()); // blank: the main database
            set.setValue(QStringLiteral("DEAKTIVIERT"), QStringLiteral("N"));
        }, m_context.prompter()))
        return;
    editPosition();
}

void TfXMLPackages::editPosition()
{
    if (m_headers->CD().rowCount() == 0) {
        m_context.prompter().information(QStringLiteral("Bitte legen Sie erst ein Paket im Kopfbereich an"));
        return;
    }
    RecordSet& set = m_positions->CD();
    if (m_dialogOpen || !set.isOpen() || set.currentRow() < 0)
        return;
    if (!runRowDialog(set, m_dialogOpen, m_context.prompter(), [&] {
            TfXMLPos dialog(m_context, set, this);
            return runDialog(dialog);
        }))
        return;
    m_positions->ApplyPendingUpdates();
}

void OpenXmlPackages(AppContext& context)
{
    TfXMLPackages window(context, context.dialogParent());
    window.exec();
}

} // namespace qel
