#include "exchange/ui/TfXMLExport.h"

#include "exchange/mail/MailAddress.h"
#include "exchange/packages/ExportClub.h"
#include "exchange/mail/MapiControl.h"
#include "exchange/packages/PackageExport.h"
#include "exchange/packages/PackageMail.h"
#include "exchange/ui/PackageDatabasesOf.h"
#include "foundation/app/AppContext.h"
#include "foundation/app/MailService.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/interaction/WaitCursor.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"
#include "foundation/util/PrivateFile.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qel {

namespace {

// The name and the parameter lines of a package's header.
struct ExportHeader {
    QString name;
    QString parameters;
};

ExportHeader readExportHeader(db::Transaction& t, int id)
{
    db::Statement select(t, QStringLiteral("select NAME, FILTER_PARAMS from T_XML_PK_KOPF where ID = ?"));
    db::ResultSet rows = select.open({id});
    if (!rows.next())
        return {};
    return {rows.value(0).toString().trimmed(), rows.value(1).toString()};
}

} // namespace

TfXMLExport::TfXMLExport(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_day(QDate::currentDate()), m_mapi(new TMapiControl(this))
{
    setWindowTitle(QStringLiteral("XML-Export (XML-Pakete)"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_packages = new QComboBox;
    form->addRow(QStringLiteral("Paket:"), m_packages);
    m_club = new QLabel;
    m_club->setObjectName(QStringLiteral("lVerein"));
    form->addRow(QStringLiteral("Daten des Vereins:"), m_club);
    m_file = new QLineEdit;
    form->addRow(QStringLiteral("ZIP-Paket-Datei:"), m_file);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_export = new QPushButton(QStringLiteral("ZIP-Datei in XML-Verzeichnis"));
    m_export->setToolTip(QStringLiteral("Erzeugt für jede Tabelle der Pakete eine XML-Datei und packt sie in ein ZIP-Archiv"));
    m_clientMail = new QPushButton(QStringLiteral("als Mail anzeigen"));
    m_clientMail->setToolTip(QStringLiteral("Erzeugt für eine Mail im Mail-Client mit den XML-Paket im Anhang"));
    m_smtpMail = new QPushButton(QStringLiteral("direkter Mailversand"));
    m_smtpMail->setToolTip(QStringLiteral("Erzeugt das XML-Paket und versendet es sofort an den/die Empfänger"));
    buttons->addWidget(m_export);
    buttons->addWidget(m_clientMail);
    buttons->addWidget(m_smtpMail);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Protokoll:")));
    m_memo = new QPlainTextEdit;
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo, 1);
    auto* close = new QPushButton(QStringLiteral("Schließen"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);

    connect(m_export, &QPushButton::clicked, this, [this] { runExport(); });
    connect(m_clientMail, &QPushButton::clicked, this, &TfXMLExport::mailByClient);
    connect(m_smtpMail, &QPushButton::clicked, this, &TfXMLExport::mailBySmtp);
    connect(m_packages, &QComboBox::currentIndexChanged, this, &TfXMLExport::packageChanged);
    resize(680, 520);
    loadPackages();
    context.formScale(*this);
}

TfXMLExport::~TfXMLExport() = default;

void TfXMLExport::setDay(const QDate& day)
{
    m_day = day;
    packageChanged();
}

void TfXMLExport::loadPackages()
{
    m_ids.clear();
    QStringList names;
    try {
        db::Transaction t(m_context.mainDatabase(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, QStringLiteral("select ID, NAME from T_XML_PK_KOPF order by ID"));
        db::ResultSet rows = select.open();
        while (rows.next()) {
            m_ids << rows.value(0).toInt();
            names << QStringLiteral("%1 – %2").arg(rows.value(0).toInt()).arg(rows.value(1).toString());
        }
    } catch (const Error& e) {
        m_context.prompter().error(e.message());
    }
    m_packages->addItems(names);
    packageChanged();
}

int TfXMLExport::currentPackage() const
{
    const int index = m_packages->currentIndex();
    return index >= 0 && index < m_ids.size() ? m_ids[index] : 0;
}

void TfXMLExport::packageChanged()
{
    const int id = currentPackage();
    m_file->setText(id > 0 ? proposedArchiveName(m_context.state().paths.XMLDir, id, m_day) : QString());
    m_club->clear();
    if (id <= 0)
        return;
    try {
        db::Transaction t(m_context.mainDatabase(), db::Transaction::Mode::ReadOnly);
        const ExportClub club = ExportClubOf(parseHeaderParameters(readExportHeader(t, id).parameters), m_context.state().pID_VE);
        m_club->setText(ExportClubLine(t, club));
    } catch (const Error& e) {
        m_club->setText(e.message());
    }
}

void TfXMLExport::addMemo(const QString& line)
{
    m_memo->appendPlainText(line);
}

QString TfXMLExport::runExport()
{
    Prompter& prompter = m_context.prompter();
    const QString archive = m_file->text().trimmed();
    m_memo->clear();
    const int id = currentPackage();
    if (id <= 0 || archive.isEmpty())
        return {};
    // The old archive stays until the new one is complete.
    if (QFileInfo::exists(archive)
        && prompter.askYesNo(QStringLiteral("Existierendes Archiv überschreiben: ") + archive + QStringLiteral("?"))
               != Prompter::Answer::Yes)
        return {};
    addMemo(QStringLiteral("Erzeuge ZIP-Datei ") + archive);
    try {
        std::vector<PackageParameter> asked;
        // Whose member data go out is said before anything is written.
        QString question;
        QString clubLine;
        {
            db::Transaction t(m_context.mainDatabase(), db::Transaction::Mode::ReadOnly);
            const ExportHeader header = readExportHeader(t, id);
            asked = parseHeaderParameters(header.parameters);
            const ExportClub club = ExportClubOf(asked, m_context.state().pID_VE);
            question = ExportClubQuestion(t, header.name, club);
            if (!question.isEmpty())
                clubLine = ExportClubLine(t, club);
        }
        const std::vector<PackageParameter> parameters = resolveParameters(
            asked, m_context.state().pID_VE, [&](const QString& name) {
                return prompter.askText(QStringLiteral("Wert:"), {}, QStringLiteral("Bitte Wert für ") + name + QStringLiteral(" eingeben:"));
            });
        if (!question.isEmpty()) {
            addMemo(QStringLiteral("Daten des Vereins: ") + clubLine);
            if (prompter.askYesNo(question) != Prompter::Answer::Yes) {
                addMemo(QStringLiteral("Kein Paket erstellt."));
                return {};
            }
        }
        for (const PackageParameter& p : parameters)
            addMemo(QStringLiteral("Parameter: ") + p.name + u' ' + p.value);
        createPrivateFolder(QFileInfo(archive).absolutePath());
        PackageDatabases databases = PackageDatabasesOf(m_context);
        WaitCursor wait;
        ExportPackage(databases, {id, archive, parameters}, [this](const QString& line) { addMemo(line); });
    } catch (const Error& e) {
        addMemo(QStringLiteral("Kein Paket erstellt."));
        prompter.error(e.message());
        return {};
    }
    prompter.information(QStringLiteral("Paket ") + archive + QStringLiteral(" wurde erstellt."));
    addMemo(QStringLiteral("Fertig!"));
    return archive;
}

QStringList TfXMLExport::exportForMail(QString& archive)
{
    Prompter& prompter = m_context.prompter();
    archive = runExport();
    if (archive.isEmpty()) {
        prompter.error(QStringLiteral("Kein Datenaustauschpaket zum Versand vorhanden!"));
        return {};
    }
    QString list;
    try {
        db::Transaction t(m_context.mainDatabase(), db::Transaction::Mode::ReadOnly);
        db::Statement select(t, QStringLiteral("select MAILINGLIST from T_XML_PK_KOPF where ID = ?"));
        db::ResultSet rows = select.open({currentPackage()});
        if (rows.next())
            list = rows.value(0).toString();
    } catch (const Error& e) {
        prompter.error(e.message());
        return {};
    }
    if (list.trimmed().isEmpty()) {
        prompter.information(QStringLiteral("Keine Email-Adresse für das Paket bekannt!\r"
                                            "Ordnen Sie den/die Empfänger bitte dem Paket zu."));
        return {};
    }
    return recipientAddresses(list.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}

void TfXMLExport::mailByClient()
{
    QString archive;
    const QStringList recipients = exportForMail(archive);
    if (recipients.isEmpty())
        return;
    m_mapi->Reset();
    m_mapi->Subject = PackageClientMailSubject();
    m_mapi->Body = PackageClientMailBody(m_context.settings().readString(Settings::MY_EMAIL));
    m_mapi->Recipients = recipients;
    m_mapi->AttachedFiles = {archive};
    m_mapi->ShowDialog = true;
    m_mapi->Sendmail();
}

void TfXMLExport::mailBySmtp()
{
    QString archive;
    const QStringList recipients = exportForMail(archive);
    if (recipients.isEmpty())
        return;
    Prompter& prompter = m_context.prompter();
    MailService* mail = m_context.mail();
    if (!mail || !mail->CheckSMTPDaten())
        return;
    try {
        WaitCursor wait;
        mail->send({recipients.join(u','), PackageMailSubject,
                    PackageSmtpMailBody(m_context.settings().readString(Settings::MY_EMAIL)), {archive}});
    } catch (const Error& e) {
        prompter.error(QStringLiteral("Mail-Versand fehlgeschlagen!, \r") + e.message());
        return;
    }
    prompter.information(QStringLiteral("Datenpaket wurde versendet!"));
}

void OpenXmlExport(AppContext& context)
{
    TfXMLExport window(context, context.dialogParent());
    window.exec();
}

} // namespace qel
