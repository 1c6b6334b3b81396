#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QListWidget;
class QPushButton;

namespace qel {

class AppContext;
class TfrmOkCancel;

// "Solldaten für Verein ermitteln": the club charges towards the federation taken from the
// billing basis the clubs report. The user checks the program-computed cost types; "Ausführen"
// makes the missing standard rows of the year and sets quantity and unit price of each checked
// row, for one club or (club key 0) for every club with progress and "Abbrechen".
class TfSollDlg_VE : public QDialog {
    Q_OBJECT
public:
    // `idVe` 0: all clubs ("ALL").
    TfSollDlg_VE(AppContext& context, int idVe, int year, QWidget* parent = nullptr);

    QListWidget* CLBox() const { return m_list; }
    QDateEdit* eDate() const { return m_date; }
    QPushButton* selectAllButton() const { return m_all; }
    QPushButton* clearButton() const { return m_none; }
    TfrmOkCancel* buttons() const { return m_buttons; }
    // The cost types checked.
    QList<int> checkedCostTypes() const;
    // What the last run wrote (its closing message).
    const QString& lastSummary() const { return m_summary; }

    // "Ausführen": false when the user stopped before the run (the dialog stays open).
    bool execute();

private:
    void fill();
    void checkAll(bool on);

    AppContext& m_context;
    int m_idVe;
    int m_year;
    QListWidget* m_list;
    QDateEdit* m_date;
    QCheckBox* m_quantity;
    QCheckBox* m_price;
    QPushButton* m_all;
    QPushButton* m_none;
    TfrmOkCancel* m_buttons;
    QList<int> m_ids;
    QString m_summary;
};

// Opens the dialog modally for one club (or 0: all clubs) and the billing year.
void OpenClubBasisDialog(AppContext& context, int idVe, int year, QWidget* parent);

} // namespace qel
