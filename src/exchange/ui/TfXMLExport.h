#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qel {

class AppContext;
class TMapiControl;

// "XML-Export (XML-Pakete)": writes the chosen package as a ZIP archive into the package
// folder, and sends it by the user's mail program or directly by SMTP. A package of one club's
// data names that club beside the package and asks before it is written.
class TfXMLExport : public QDialog {
    Q_OBJECT
public:
    explicit TfXMLExport(AppContext& context, QWidget* parent = nullptr);
    ~TfXMLExport() override;

    QComboBox* packageBox() const { return m_packages; }
    // "Daten des Vereins:": the club whose data the chosen package writes.
    QLabel* clubLabel() const { return m_club; }
    QLineEdit* fileEdit() const { return m_file; }
    QPlainTextEdit* memo() const { return m_memo; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* clientMailButton() const { return m_clientMail; }
    QPushButton* smtpMailButton() const { return m_smtpMail; }
    // The mail program's hand-over ("als Mail anzeigen"); tests replace its launcher.
    TMapiControl& mapi() { return *m_mapi; }

    // "ZIP-Datei in XML-Verzeichnis": the archive written, empty when none was.
    QString runExport();
    // "als Mail anzeigen" and "direkter Mailversand".
    void mailByClient();
    void mailBySmtp();
    // The day the archive names carry (fixed when the window opens).
    void setDay(const QDate& day);

private:
    void loadPackages();
    void packageChanged();
    int currentPackage() const;
    void addMemo(const QString& line);
    // The recipients of the current package after an export, empty (after the message) when
    // there is no archive or nobody to send to.
    QStringList exportForMail(QString& archive);

    AppContext& m_context;
    QDate m_day;
    QList<int> m_ids;
    TMapiControl* m_mapi = nullptr;
    QComboBox* m_packages = nullptr;
    QLabel* m_club = nullptr;
    QLineEdit* m_file = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_clientMail = nullptr;
    QPushButton* m_smtpMail = nullptr;
};

void OpenXmlExport(AppContext& context);

} // namespace qel
