#pragma once

#include "foundation/core/Value.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QPushButton;

namespace qel {

class TfrTabG;

// The chooser dialog "Bitte auswählen": the rows of a select in a read-only grid frame;
// the user marks rows (the grid's marks) and presses "Auswählen", or closes without a choice.
//
// On opening, rows whose id field (as text) is one of the pre-selection's values are marked.
// "Auswählen" collects, row by marked row in marking order, the values of the field list
// (a field the select lacks gives an Empty value), closes the grid's data and closes with
// OK; with nothing marked it shows "Nichts ausgewählt!" and stays open. "Abbrechen" and the
// close box close with Cancel. A double click on a row, or Enter on it while nothing is
// marked, chooses that row.
class TfrmSelect_Form_IB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelect_Form_IB(QWidget* parent = nullptr);
    ~TfrmSelect_Form_IB() override;

    TfrTabG* frTab() const { return m_frTab; }
    QPushButton* btChoose() const { return m_btChoose; }
    QPushButton* btCancel() const { return m_btCancel; }
    QCheckBox* cbSchreibschutz() const { return m_cbSchreibschutz; }

    // The fields whose values are collected, separated by ";".
    void setFeldList(const QString& feldList);
    const QStringList& FeldList() const { return m_feldList; }

    QString id_feld;
    QString pre_selection;
    bool multiselect = false;

    // The collected rows (values in field-list order).
    const std::vector<VarArray>& auswahl() const { return m_auswahl; }
    // Whether the dialog has been closed (with OK or Cancel) since it was shown.
    bool isClosed() const { return m_closed; }

    // What opening the dialog does: marks the pre-selected rows and goes to the first row.
    // Runs once per showing (from showEvent); callers that drive the dialog without showing
    // it may call it themselves.
    void FormActivate();

public slots:
    void btChooseClick();
    void btCancelClick();
    // Ticked: the grid is read-only and the navigator offers no editing. Not ticked: edit,
    // post, cancel and refresh are offered and cells can be changed; such changes are never
    // written (the select has no base table) and are dropped when the dialog closes.
    void SchreibschutzClick(bool ticked);

    void done(int result) override;
    // A double click on a row (or Enter on it with nothing marked) chooses that row; a
    // single-row picker then takes it alone.
    void chooseRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPreSelection();
    void collect();

    TfrTabG* m_frTab = nullptr;
    QPushButton* m_btChoose = nullptr;
    QPushButton* m_btCancel = nullptr;
    QCheckBox* m_cbSchreibschutz = nullptr;
    QStringList m_feldList;
    std::vector<VarArray> m_auswahl;
    VarArray m_auswahlzeile;
    bool m_activated = false;
    bool m_closed = false;
};

} // namespace qel
