#pragma once

#include "bookkeeping/Assets.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;
class DateEdit;
class MoneyEdit;

// "Anlagenausbuchung": takes the current asset of the register out on a sale or disposal
// date with three bookings against the neutral account (the book value off the asset
// account, the depreciation up to the date, the value at the date to the residual-value
// account), all in one transaction; the asset is disposed afterwards.
class TfAnlVerkauf : public QDialog {
    Q_OBJECT
public:
    TfAnlVerkauf(AppContext& context, const Asset& asset, const AssetSettings& settings, QWidget* parent = nullptr);

    // The notice, the rows filled and the date set to today (done when first shown).
    void FormActivate();

    DateEdit* EVerkaufsdatum() const { return m_date; }
    QLineEdit* account(int row) const { return m_rows[size_t(row)].account; }
    QLineEdit* text(int row) const { return m_rows[size_t(row)].text; }
    MoneyEdit* amount(int row) const { return m_rows[size_t(row)].amount; }
    QLineEdit* counterAccount(int row) const { return m_rows[size_t(row)].counter; }
    QPushButton* BuchenBtn() const { return m_book; }
    const Asset& asset() const { return m_asset; }

public slots:
    void BuchenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct RowEdits {
        QLineEdit* account = nullptr;
        QLineEdit* text = nullptr;
        MoneyEdit* amount = nullptr;
        QLineEdit* counter = nullptr;
    };
    void dateChanged();
    void showDisposal();
    Disposal typedDisposal() const;

    AppContext& m_context;
    Asset m_asset;
    AssetSettings m_settings;
    Disposal m_disposal;
    DateEdit* m_date = nullptr;
    std::array<RowEdits, 3> m_rows;
    QPushButton* m_book = nullptr;
    bool m_activated = false;
};

} // namespace qel
