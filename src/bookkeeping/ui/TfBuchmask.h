#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;

// "Buchung": one booking of the journal; only its text and remark can be corrected. OK is
// off when the journal is read-only (a locked year).
class TfBuchmask : public QDialog {
    Q_OBJECT
public:
    TfBuchmask(AppContext& context, RecordSet& bookings, bool readOnly, QWidget* parent = nullptr);
    ~TfBuchmask() override;

    QLineEdit* EText() const { return m_text; }
    QPlainTextEdit* EBem() const { return m_remark; }
    QPushButton* BitBtn2() const { return m_ok; }
    QPushButton* BitBtn1() const { return m_abort; }

    // Puts the row into edit (done when shown).
    void FormActivate();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    RecordSet& m_bookings;
    std::unique_ptr<FormBinding> m_binding;
    QLineEdit* m_text = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abort = nullptr;
    bool m_readOnly = false;
    bool m_activated = false;
};

} // namespace qel
