#pragma once

#include "billing/YearCopies.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;

namespace qel {

class AppContext;
class BillingSettingsForm;
class ChargeGrid;
class ClubInsurancePage;
class SubPageHost;
class TfrTabG;
struct ClubRunHost;

// The club form's page "Mitglieder-Abrechnung": the billing year ("Abrechnungsjahr:"), the
// club's presets of the year (T_VE_SOLL, BEZUG "M" for its members, "V" its own charges towards
// the federation) with cost-group tabs and the operations that fill them and hand them on, the
// billing settings of the year, the garden-house insurance conditions, and the sub-pages other
// windows add (addSubPage). "Daten in neues Jahr kopieren" carries the club's year into another.
//
// Sub-pages open their data when entered and write it when left; the year change leaves and
// enters the current sub-page again.
class ClubBillingPage : public QWidget {
    Q_OBJECT
public:
    // Which preset mode shows a sub-page.
    enum class Shown { Always, ClubCharges, MemberPresets };

    ClubBillingPage(AppContext& context, std::function<int()> clubKey, QWidget* parent = nullptr);
    ~ClubBillingPage() override;

    // A sub-page of another window: appended to PC_AB, entered and left like the own ones.
    // `enter`/`leave` may be empty; `leave` false keeps the user on the sub-page.
    int addSubPage(QWidget* page, const QString& caption, std::function<void()> enter = {},
                   std::function<bool()> leave = {}, Shown shown = Shown::Always);

    // Entering the page: the current sub-page opens its data. Leaving: it writes them; false
    // when they could not be written (the message was shown).
    void enter();
    bool leave();

    // "V" the club's charges towards the federation, "M" the presets for its members.
    void SetPresetMode(const QString& bezug);
    const QString& presetMode() const { return m_bezug; }
    int year() const;
    void setYear(int year);

    // --- Operations (menus of the preset grid) ----------------------------------------------
    void CopyStandardPresets();
    void takeOverStandardPresets(); // the mode's entry of host button 1
    void AssignPresetsToMembers(const QString& status);
    bool DeletePresetsFromMembers(const QString& status);
    void assignToMembersWithStatus();
    void deleteFromMembersWithStatus();
    void assignToMemberGroup();
    void deleteFromMemberGroup();
    void deleteShownOpenPresets();
    void applyConsumptionTemplate(int preset); // a KaPreset of water or electricity
    void setPrintAttachment(bool print);
    void copyMarkedToYear();
    void copyYear();
    // The row dialog of the current preset (double click); a new preset row opens it too.
    void editPreset();

    // Runs a modal dialog (tests answer it); default: exec().
    std::function<int(QDialog&)> dialogRunner;
    // Sets the caption of the host's page ("Abrechnung" for the club's charges).
    std::function<void(const QString&)> setPageCaption;

    QSpinBox* EGJahr() const { return m_year; }
    QTabWidget* PC_AB() const { return m_pages; }
    TfrTabG* presetGrid() const { return m_grid; }
    QTabBar* groupTabs() const;
    BillingSettingsForm* settingsForm() const { return m_settings; }
    ClubInsurancePage* insurancePage() const { return m_insurance; }
    QPushButton* copyYearButton() const { return m_copyYear; }
    QRadioButton* clubChargesButton() const { return m_rbClub; }
    QRadioButton* memberPresetsButton() const { return m_rbMembers; }
    QLabel* clubChargesLabel() const { return m_kaLabel; }
    QWidget* headerPanel() const { return m_header; }

private:
    void forChosenStatuses(const std::function<void(const QString& status)>& step);
    void buildHeader(QWidget* header);
    void buildPresetPage();
    void buildMenus();
    void openPresets();
    bool closePresets();
    void updateVisibility();
    bool savePresets();
    int runDialog(QDialog& dialog);
    // The marked preset rows; "Nichts ausgewählt!" and empty when none is marked.
    QList<PresetCopy> markedPresets(bool report = true);
    // The member group the user chose and the marked presets, the presets saved first; false
    // when there is nothing to do.
    bool chooseGroupForMarked(QString& group, QList<PresetCopy>& rows);
    bool runWork(const std::function<void(db::Transaction&)>& work);
    // Assigns the rows' cost types in one unit of work and says how many member charges it
    // added ("N Sollpositionen bei Mitgliedern zugeordnet.").
    void assignCounting(const QList<PresetCopy>& rows, const std::function<void(db::Transaction&, int, int, int)>& assign);
    // What the run menus need of this page.
    ClubRunHost runHost();

    AppContext& m_context;
    std::function<int()> m_clubKey;
    QString m_bezug = QStringLiteral("M");
    QWidget* m_header = nullptr;
    QSpinBox* m_year = nullptr;
    QPushButton* m_copyYear = nullptr;
    QLabel* m_kaLabel = nullptr;
    QRadioButton* m_rbMembers = nullptr;
    QRadioButton* m_rbClub = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_presetPage = nullptr;
    std::unique_ptr<ChargeGrid> m_charges;
    TfrTabG* m_grid = nullptr; // the charges' grid
    BillingSettingsForm* m_settings = nullptr;
    ClubInsurancePage* m_insurance = nullptr;
    SubPageHost* m_host = nullptr;
    QList<Shown> m_shown;
    QString m_daBefore;
    // The menus of host buttons 1, 4 and 5 that the preset mode chooses.
    struct ModeMenus {
        QMenu* takeOver = nullptr;
        QMenu* calc = nullptr;
        QMenu* invoice = nullptr;
    };
    ModeMenus m_clubMenus;
    ModeMenus m_memberMenus;
    QMenu* m_assign = nullptr;
    QMenu* m_tools = nullptr;
};

} // namespace qel
