#pragma once

#include <QWidget>

#include <functional>

class QDialog;
class QMenu;
class QStackedWidget;

namespace qel {

class AppContext;
class InsuranceConditions;
class TfrTabG;

// The billing page's sub-page "Laubenversicherung": the club's garden-house insurances
// (T_LAUBENVER) and below them, for the insurance chosen and the billing year, either the
// detailed conditions (T_LAUBENVER_POS, insurance mode D; a double click opens the conditions
// dialog) or the premium grading (T_LAUBENVER_PRSTAFFEL, any other mode; edited in the grid).
// Both lower grids can be stored as the standard and loaded from it.
class ClubInsurancePage : public QWidget {
    Q_OBJECT
public:
    ClubInsurancePage(AppContext& context, std::function<int()> clubKey, std::function<int()> year,
                      QWidget* parent = nullptr);
    ~ClubInsurancePage() override;

    void enter();
    bool leave();

    void newInsurance();
    void newConditions();
    void editConditions();
    void saveAsStandard();
    void loadStandard();

    // Runs a modal dialog (tests answer it); default: exec().
    std::function<int(QDialog&)> dialogRunner;

    TfrTabG* insurances() const { return m_heads; }
    TfrTabG* conditions() const { return m_conditions; }
    TfrTabG* grading() const { return m_grading; }
    bool detailed() const { return m_detailed; }

private:
    void openLower();
    bool closeLower();
    int currentInsurance() const;
    int runDialog(QDialog& dialog);

    AppContext& m_context;
    std::function<int()> m_clubKey;
    std::function<int()> m_year;
    TfrTabG* m_heads = nullptr;
    TfrTabG* m_conditions = nullptr;
    TfrTabG* m_grading = nullptr;
    QStackedWidget* m_lower = nullptr;
    QMenu* m_standard = nullptr;
    bool m_detailed = true;
    InsuranceConditions* m_editor = nullptr;
    bool m_entered = false;
};

} // namespace qel
