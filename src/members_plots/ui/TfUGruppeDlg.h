#pragma once

#include <QDialog>

namespace qel {

namespace db { class Database; }
class TSQLComboBox;

// "Eingabe Mitgliedergruppe": one member group chosen from T_UMLAGE_GRUPPE.
class TfUGruppeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfUGruppeDlg(db::Database& database, QWidget* parent = nullptr);

    TSQLComboBox* box() const { return m_box; }
    // UGRUPPE of the chosen entry (as stored).
    QString UGRUPPE() const;

private:
    TSQLComboBox* m_box;
};

} // namespace qel
