#pragma once

#include "shell/structure/StructureCheck.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qel {

// "Datenbanken vergleichen": shows which database is adapted to which template, runs the
// adaption when the user presses "Anpassen", and shows the script and the result log.
class TfDBCompareDlg : public QDialog {
    Q_OBJECT
public:
    // Runs the adaption of the target to the master; the dialog hands it its log callbacks.
    using Runner = std::function<bool(const QString& master, const QString& target, structure::StructureCallbacks log,
                                      QString* script)>;

    TfDBCompareDlg(Runner runner, bool serverMode, const QString& protocolFile, QWidget* parent = nullptr);

    QString MasterFile, TargetFile, version, oldversion, DB_Mode;

    // Fills the edits from the fields; shows the path hint in server mode.
    void activate();
    bool angepasst() const { return m_angepasst; }
    bool adaptionRan() const { return m_ran; }

    QPlainTextEdit* scriptMemo() const { return m_script; }
    QPlainTextEdit* resultMemo() const { return m_result; }
    QCheckBox* verbose() const { return m_verbose; }
    QPushButton* adaptButton() const { return m_adapt; }

public slots:
    void adapt();       // "Anpassen"
    void saveScript();  // "Speichern"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addResult(const QString& line);

    Runner m_runner;
    bool m_serverMode;
    bool m_busy = false;
    bool m_angepasst = false;
    bool m_ran = false;
    QLineEdit* m_target;
    QLineEdit* m_master;
    QLineEdit* m_protocolFile;
    QCheckBox* m_verbose;
    QPlainTextEdit* m_script;
    QPlainTextEdit* m_result;
    QPushButton* m_adapt;
    QPushButton* m_close;
};

// Shows the dialog modally and answers whether the database may be marked as current: only
// after an adaption that succeeded (closing without one leaves the stored date as it was).
bool CompareDatabasesOK(const TfDBCompareDlg::Runner& runner, bool serverMode, const QString& protocolFile,
                        const QString& master, const QString& target, const QString& version, const QString& oldVersion,
                        const QString& mode, QWidget* parent = nullptr);

} // namespace qel
