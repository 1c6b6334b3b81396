#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;

namespace qel {

class DateEdit;

class FormBinding;
class MoneyEdit;
class RecordSet;
class TfrmOkCancel;

// "Arbeitsstunden": one row of the member's work hours (date, hours, remark), edited in the
// host's dataset. OK posts the row (the host writes it); Cancel drops the edit, a new row
// included.
class TfArbLeistMask : public QDialog {
    Q_OBJECT
public:
    explicit TfArbLeistMask(RecordSet& hostRows, QWidget* parent = nullptr);
    ~TfArbLeistMask() override;

    // Puts the host's row into edit unless it is being edited or inserted.
    void FormActivate();

    FormBinding& binding() const { return *m_binding; }
    DateEdit* EDatum() const { return m_datum; }
    MoneyEdit* EStunden() const { return m_stunden; }
    QLineEdit* EBemerkung() const { return m_bemerkung; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

protected:
    void reject() override;

private:
    std::unique_ptr<FormBinding> m_binding;
    DateEdit* m_datum = nullptr;
    MoneyEdit* m_stunden = nullptr;
    QLineEdit* m_bemerkung = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
