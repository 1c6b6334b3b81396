#pragma once

#include "foundation/core/Money.h"
#include "members_plots/Meters.h"

#include <QDialog>

class QPushButton;

namespace qel {

class AppContext;
class DateEdit;
class MoneyEdit;

// "Korrekturbuchung Zähler": from the booking date on the plot meter stands at the typed
// value. "Buchen" books it (P_SET_WZABL_BACK / P_SET_EZABL_BACK) and closes; a value below
// the meter's start reading (`AnfStand`) books nothing and keeps the dialog open.
class TfZKorr : public QDialog {
    Q_OBJECT
public:
    TfZKorr(AppContext& context, const MeterRef& meter, Money AnfStand, QWidget* parent = nullptr);

    DateEdit* dateEdit() const { return m_date; }
    MoneyEdit* valueEdit() const { return m_value; }
    QPushButton* bookButton() const { return m_book; }

public slots:
    bool BuchenClick();

private:
    AppContext& m_context;
    MeterRef m_meter;
    Money m_anfStand;
    DateEdit* m_date = nullptr;
    MoneyEdit* m_value = nullptr;
    QPushButton* m_book = nullptr;
};

} // namespace qel
