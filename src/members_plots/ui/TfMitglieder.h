#pragma once

#include "foundation/grid/ui/ListWindow.h"

#include <QPointer>

#include <functional>
#include <memory>

class QTimer;

namespace qel {

class MemberBulkOperations;
class MemberListData;
class TfMitgliedMask;
class TfrmOkCancel;

// The member list "Mitglieder": the members of the current club (all clubs with "Alle" or
// when none is chosen), or the archived ones, in the grid frame; new members, archiving and
// deletion, the member form on the current row, and a few operations on marked members.
// It follows the current club (clubSynchro) and writes the change journal when that setting
// is on.
class TfMitglieder : public ClubListWindow {
    Q_OBJECT
public:
    // How the member form is shown: modally in the program; tests drive it instead.
    // Returns the form's result (QDialog::Accepted or Rejected).
    using MaskRunner = std::function<int(TfMitgliedMask& form)>;

    explicit TfMitglieder(AppContext& context, QWidget* parent = nullptr);
    ~TfMitglieder() override;

    MemberListData& data() const { return *m_data; }
    // The operations of the function menu on the marked members.
    MemberBulkOperations& bulk() const { return *m_bulk; }
    QTimer* AutoklickTimer() const { return m_timer; }
    void setMaskRunner(MaskRunner runner) { m_runner = std::move(runner); }
    // The form while it is shown (null otherwise).
    TfMitgliedMask* mask() const;
    // The page the form opens on next.
    int maskPage() const { return m_maskPage; }

public slots:
    // The host buttons "Alle" (UB1), "Archivdaten" (UB2) and the last edited member (UB4).
    void UB1Click() override;
    void UB2Click();
    void UB4Click();
    // The navigator's insert: a new member, then the form on it.
    void NewMember();
    // The navigator's delete over the marked rows.
    void frTabNavigatorDeleteRecord();
    // Double click: the member form on the current row (nothing while one is open).
    void frTabGridDblClick();
    void AutoklickTimerTimer();
    // The function menu's operations.
    void SetMarked(const QString& field, const QString& value);
    void ComputeIbans();
    void ShowBicCheck(bool empty);
    void Consolidate();
    // "Einzelnes Mitglied nach Excel": the current member with its plots as MITGLIED_<key>.csv.
    void ExportCurrentMember();
    // The wide member list: typ "A" active members only, part "P" with partner; `gridRows`
    // prints the rows of the grid as it stands, else the members of the current club (or all).
    void PrintWideList(const QString& typ, const QString& part, bool gridRows);

protected:
    void dropUnwritten() override;

private:
    void buildUi();
    void buildMenus();
    void addPrintEntries();
    void beforeOpen();
    void afterOpen();

    TfrmOkCancel* m_okCancel = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<MemberListData> m_data;
    MemberBulkOperations* m_bulk = nullptr;
    MaskRunner m_runner;
    QPointer<TfMitgliedMask> m_mask;
    std::unique_ptr<TfMitgliedMask> m_form;  // built at the first visit, kept for the next ones
    int m_maskPage = 0;
    int m_autoNext = 0;
    qint64 m_gotoNext = 0;
    bool m_ready = false;
};

} // namespace qel
