#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;

namespace qel {

class AppContext;
class BillingSettingsForm;
class ChargeGrid;
class InsuranceConditions;
class SubPageHost;
class TfrTabG;

// The federation form's page "Vereins-Abrechnung" (federation edition): the page's own year
// ("Jahr:") and the sub-pages "Vorgaben f. Vereine" (the federation's prices per cost type,
// T_KA_VB, with group tabs, the standard prices and their assignment to the clubs),
// "Abrechnungs- Einstellungen" (T_ABRVORG_VB, handed on to all clubs), "Versicherungsbed. für
// Lauben" (T_LAUBENVER_VB and its conditions per year) and the sub-pages the form adds
// (addSubPage: the form sets). "Daten in neues Jahr kopieren" copies prices, settings and
// conditions into a chosen year.
class FederationBillingPage : public QWidget {
    Q_OBJECT
public:
    FederationBillingPage(AppContext& context, std::function<int()> federationKey, QWidget* parent = nullptr);
    ~FederationBillingPage() override;

    int addSubPage(QWidget* page, const QString& caption, std::function<void()> enter = {},
                   std::function<bool()> leave = {});
    void enter();
    bool leave();
    int year() const;

    // --- Operations -------------------------------------------------------------------------
    void takeStandardPrices();
    void assignMarkedToClubs();
    void assignShownToClubs();
    void assignMarkedToClubGroup();
    // The runs over all clubs for the page's year.
    void recomputeAllClubs();
    void recomputeMarkedAtClubs();
    void invoiceAllClubs(bool upToYear);
    void deleteMarkedAtClubs();
    void deleteMarkedAtClubGroup();
    void clubChargeCrosstab(const QString& column, bool yearOnly);
    void assignSettingsToClubs();
    void copyYear();
    void newPrice();
    void editPrice();
    void newInsurance();
    void newConditions();
    void editConditions();

    std::function<int(QDialog&)> dialogRunner;

    QSpinBox* yearEdit() const { return m_year; }
    QTabWidget* pages() const { return m_pages; }
    TfrTabG* priceGrid() const { return m_prices; }
    QTabBar* groupTabs() const;
    BillingSettingsForm* settingsForm() const { return m_settings; }
    TfrTabG* insurances() const { return m_heads; }
    TfrTabG* conditions() const { return m_conditions; }
    QPushButton* copyYearButton() const { return m_copyYear; }

private:
    QWidget* buildPricePage();
    QWidget* buildInsurancePage();
    void openPrices();
    void openConditions();
    int runDialog(QDialog& dialog);
    QList<int> markedCostTypes();
    // The marked cost types; none marked says so ("nothing marked") and gives an empty list.
    QList<int> markedCostTypesOrWarn();
    // The federation's presets of the cost types to its clubs, in one transaction.
    void assignToClubs(const QList<int>& types);

    AppContext& m_context;
    std::function<int()> m_federation;
    QSpinBox* m_year = nullptr;
    QPushButton* m_copyYear = nullptr;
    QTabWidget* m_pages = nullptr;
    std::unique_ptr<ChargeGrid> m_charges;
    TfrTabG* m_prices = nullptr; // the charges' grid
    BillingSettingsForm* m_settings = nullptr;
    TfrTabG* m_heads = nullptr;
    TfrTabG* m_conditions = nullptr;
    SubPageHost* m_host = nullptr;
    InsuranceConditions* m_insurance = nullptr;
};

} // namespace qel
