#pragma once

#include <QDialog>
#include <QHash>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qel {

class AppContext;

// "Einstellungen Buchhaltung": the bookkeeping settings of section FIBU, one control per key.
// "Bruttowerte buchen" cannot change while the business year has bookings or batch rows; the
// two circle separations exclude each other. "Speichern" writes every control to the settings
// store and the accounts of the common user "DEFAULT".
class TfFibuOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfFibuOptions(AppContext& context, QWidget* parent = nullptr);

    // Fills every control from the settings (done when the dialog opens).
    void FormActivate();

    QTabWidget* pages() const { return m_pages; }
    QCheckBox* check(const QString& key) const { return m_checks.value(key); }
    QLineEdit* edit(const QString& key) const { return m_edits.value(key); }
    QSpinBox* vornull() const { return m_vornull; }
    QDoubleSpinBox* number(const QString& key) const { return m_numbers.value(key); }
    QRadioButton* scheme(int index) const { return index == 0 ? m_scheme1 : m_scheme2; }
    QPushButton* OKBtn() const { return m_ok; }

public slots:
    // "Speichern": stores the values and closes.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* addCheck(const QString& key, const QString& caption);
    QLineEdit* addEdit(const QString& key, int maxLength = 10);
    QDoubleSpinBox* addNumber(const QString& key, int decimals, double maximum);

    AppContext& m_context;
    QTabWidget* m_pages = nullptr;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QDoubleSpinBox*> m_numbers;
    QSpinBox* m_vornull = nullptr;
    QRadioButton* m_scheme1 = nullptr;
    QRadioButton* m_scheme2 = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_activated = false;
};

} // namespace qel
