#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;

namespace qel {

class AppContext;
class DateEdit;
class TSQLComboBox;

// "Lastschriften als Zahlungseingang verbuchen": the money account (and, for the full-amount
// booking, the booking date) of a batch booking of payments received.
class TfLS_RE_Buchen : public QDialog {
    Q_OBJECT
public:
    // lsMode: the direct-debit command (each invoice's debit date is its booking date).
    TfLS_RE_Buchen(AppContext& context, bool lsMode, QWidget* parent = nullptr);

    bool LS_MODE() const { return m_lsMode; }
    TSQLComboBox* GKBox() const { return m_accounts; }
    QCheckBox* Steuerbox() const { return m_tax; }
    DateEdit* EDatum() const { return m_date; }
    QLabel* Label5() const { return m_label; }

    QString geldkonto() const;
    QDate buchungsdatum() const;
    bool mitSteuer() const;

public slots:
    void FormActivate();
    void chooseMoneyAccount(const QString& account);
    // OK: refused while no money account is chosen or the booking date is no date.
    bool OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    bool m_lsMode;
    bool m_activated = false;
    QLabel* m_label = nullptr;
    DateEdit* m_date = nullptr;
    TSQLComboBox* m_accounts = nullptr;
    QCheckBox* m_tax = nullptr;
};

} // namespace qel
