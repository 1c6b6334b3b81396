#pragma once

#include <QDialog>

namespace qel {

namespace db { class Database; }
class TSQLComboBox;

// "Eingabe Bereich": one area of the plots of a club.
class TfBereichDlg : public QDialog {
    Q_OBJECT
public:
    // `idVe`: the current club's key.
    TfBereichDlg(db::Database& database, int idVe, QWidget* parent = nullptr);

    TSQLComboBox* box() const { return m_box; }
    // BEREICH of the chosen entry.
    QString BEREICH() const;

private:
    TSQLComboBox* m_box;
};

} // namespace qel
