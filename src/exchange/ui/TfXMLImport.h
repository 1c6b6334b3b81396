#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qel {

class AppContext;
struct OpenedPackage;
struct PackageDatabases;

// "XML-Import (XML-Pakete)": reads a package archive into this installation's databases, whole
// or not at all, after the user confirmed the backup question, the package's list of tables,
// a package of another federation and the clubs whose data it replaces.
class TfXMLImport : public QDialog {
    Q_OBJECT
public:
    explicit TfXMLImport(AppContext& context, QWidget* parent = nullptr);

    // Archive names (without folder) handed in by the mailbox pickup; the first is chosen.
    void setFileList(const QStringList& names);
    const QStringList& FileList() const { return m_fileList; }

    QLineEdit* fileEdit() const { return m_file; }
    QPlainTextEdit* memo() const { return m_memo; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* importButton() const { return m_import; }

    // "als ZIP-Paket in Datenbank importieren".
    void runImport();
    // Hears each step of the final commit over the databases, and the moment before the commit
    // of a package of one database (for tests that interrupt it).
    void setCommitStep(std::function<void(const QString&)> step) { m_commitStep = std::move(step); }
    void chooseFile();

private:
    void addMemo(const QString& line);
    // The clubs' checks and questions before the import; false: nothing is to be written.
    bool confirmClubs(PackageDatabases& databases, const OpenedPackage& package);

    AppContext& m_context;
    QStringList m_fileList;
    QLineEdit* m_file = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_import = nullptr;
    std::function<void(const QString&)> m_commitStep;
};

// Opens the import window modally, with received archives preselected when given.
void OpenXmlImport(AppContext& context, const QStringList& received = {});

} // namespace qel
