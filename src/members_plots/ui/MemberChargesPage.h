#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;

namespace qel {

class AppContext;
class ChargeGrid;
class TfrTabG;

// The member form's sub-page "Soll-Vorgaben": the member's target charges of a year (with the
// open ones of earlier years when "inkl. offen von Vorjahr" is checked), by cost-type group;
// the club's standard presets or a cost-type group taken over, the shown open charges deleted,
// invoices made from the marked or shown charges, invoice numbers released, the year copied;
// the payment preview in the grid's print menu.
class MemberChargesPage : public QWidget {
    Q_OBJECT
public:
    MemberChargesPage(AppContext& context, std::function<qint64()> member, std::function<int()> club,
                      QWidget* parent = nullptr);
    ~MemberChargesPage() override;

    void enter();
    bool leave();

    // --- Operations (menus of the grid) -----------------------------------------------------
    void takeOverStandardPresets();
    void takeOverCostTypeGroup();
    void deleteShownOpen();
    // CalcMGSoll over the marked (or the shown) rows; the protocol file holds the explanation.
    void compute(bool markedOnly);
    void invoiceMarked();
    void invoiceMarkedIntoExisting();
    void invoiceShown();
    void releaseMarkedNumbers();
    void copyYear();
    // "Zahlungsvorschau": the member's charges of the year shown with a positive amount, in the
    // universal table window.
    void paymentPreview();
    void editCharge();

    // Runs a modal dialog (tests answer it); default: exec().
    std::function<int(class QDialog&)> dialogRunner;

    TfrTabG* grid() const { return m_grid; }
    QSpinBox* yearBox() const { return m_year; }
    QCheckBox* openOfEarlierYears() const { return m_earlier; }
    QTabBar* groupTabs() const;
    QPushButton* copyYearButton() const { return m_copy; }

private:
    void open();
    bool save();
    void reload();
    QList<qint64> keys(bool markedOnly);
    // Pending edits saved, then the marked rows' keys; empty (and said so) when nothing is marked
    // or the save failed.
    QList<qint64> savedMarkedKeys();
    int runDialog(QDialog& dialog);

    AppContext& m_context;
    std::function<qint64()> m_member;
    std::function<int()> m_club;
    QSpinBox* m_year;
    QCheckBox* m_earlier;
    QPushButton* m_copy;
    std::unique_ptr<ChargeGrid> m_charges;
    TfrTabG* m_grid; // the charges' grid
    bool m_entered = false;
};

} // namespace qel
