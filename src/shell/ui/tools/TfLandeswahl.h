#pragma once

#include <QDialog>

class QComboBox;

namespace qel {

class TfrmOkCancel;
class TStorage;

// "Auswahl Bundesland": up to three federal states (shown by code and name) that limit the place selection, kept in
// the settings LAND, LAND1 and LAND2 of section QEL ("Alle" or an empty LAND: all states).
// Offered at start while LAND is empty; OK writes the three boxes, Cancel nothing.
class TfLandeswahl : public QDialog {
    Q_OBJECT
public:
    explicit TfLandeswahl(TStorage& vars, QWidget* parent = nullptr);

    QComboBox* firstBox() const { return m_boxes[0]; }
    QComboBox* secondBox() const { return m_boxes[1]; }
    QComboBox* thirdBox() const { return m_boxes[2]; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

    // Fills the boxes with their lists, all empty, the second and third hidden (done when the
    // dialog is shown).
    void fillBoxes();

public slots:
    void firstChanged();
    void secondChanged();

protected:
    void showEvent(QShowEvent* event) override;

    // The state code a box shows ("SN"; "Alle", or empty).
    QString code(int box) const;

private:
    bool store();

    TStorage& m_vars;
    QComboBox* m_boxes[3] = {};
    TfrmOkCancel* m_okCancel = nullptr;
};

// The start-up's command: the dialog, modal; true when the user chose with OK.
bool ShowLandeswahl(TStorage& vars, QWidget* parent = nullptr);

} // namespace qel
