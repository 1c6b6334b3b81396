#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace qel {

class AppContext;
class MemberBulkOperations;
class MemberListData;
class TfMitgliedMask;
class TfrTabG;

// The page "Mitglieder" of the club form: the club's current members (or, in archive mode,
// the archived ones) with the member list's rules for new members, status V, archiving and
// deletion; the member form on a row, which can step to the next or previous member through
// the step timer without returning to the grid; the bulk menu over the marked members.
class ClubMembersPage : public QWidget {
    Q_OBJECT
public:
    // How the member form is shown: modally in the program; tests drive it instead.
    using MaskRunner = std::function<int(TfMitgliedMask& form)>;

    explicit ClubMembersPage(AppContext& context, QWidget* parent = nullptr);
    ~ClubMembersPage() override;

    void setClub(int idVe) { m_idVe = idVe; }
    int club() const { return m_idVe; }
    // The host's save of its own row before a form opens; false stops the opening.
    void setSaveClub(std::function<bool()> save) { m_saveClub = std::move(save); }
    void setMaskRunner(MaskRunner runner) { m_runner = std::move(runner); }

    // The page is entered / left; leave() is false when pending changes could not be written.
    void enter();
    bool leave();

    TfrTabG* frTabMg() const { return m_frame; }
    MemberListData& data() const { return *m_data; }
    MemberBulkOperations& bulk() const { return *m_bulk; }
    QTimer* MgTimer() const { return m_timer; }
    bool archivMode() const;
    // The page the member form opens on next (mask_page).
    int maskPage() const { return m_maskPage; }

public slots:
    void frTabMgUB1Click();
    void frTabMgUB3Click();
    void NewMember();
    void frTabMgNavigatorDeleteRecord();
    void frTabMgGridDblClick();
    void MgTimerTimer();
    void SetMarked(const QString& field, const QString& value);
    void ShowBicCheck(bool empty);

private:
    void buildMenu();
    void beforeOpen();

    AppContext& m_context;
    int m_idVe = 0;
    TfrTabG* m_frame = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<MemberListData> m_data;
    MemberBulkOperations* m_bulk = nullptr;
    std::function<bool()> m_saveClub;
    MaskRunner m_runner;
    QPointer<TfMitgliedMask> m_mask;
    int m_maskPage = 0;
    int m_autoNext = 0;
};

} // namespace qel
