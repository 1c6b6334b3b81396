#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QMenu;

namespace qel {

class AppContext;
class TfrTabG;

// The operations of a member grid on its marked rows (the member list and the club form's
// members page): marking by a criterion, the newspaper subscription, member groups, mandate
// references and the e-mail addresses. Each write runs in one transaction with bound values
// and reports how many members it changed; the grid takes the written values without reading
// itself again.
class MemberBulkOperations : public QObject {
    Q_OBJECT
public:
    // `clubKey` is the club whose mandate references the menu entry sets.
    MemberBulkOperations(AppContext& context, TfrTabG& grid, std::function<int()> clubKey, QObject* parent = nullptr);

    // Adds the entries "Anzahl Zeitungen ...", "MNR als Mandatsreferenz setzen", "Mitgliedergruppe
    // bei ...", "Mitglieder markieren ..." and the e-mail entry to the menu.
    void addTo(QMenu& menu);

    // The choosers: a member group (TfUGruppeDlg), an area (TfBereichDlg), a function (the
    // function picker). Empty or std::nullopt: cancelled. Tests set their own.
    std::function<QString()> chooseGroup;
    std::function<QString()> chooseArea;
    std::function<QString()> chooseFunction;
    // Where the e-mail addresses go (the clipboard by default).
    std::function<void(const QString&)> toClipboard;

public slots:
    int MarkOffeneRechnung();
    int MarkUGruppe();
    int MarkBereich();
    int MarkZeitungsbezug();
    int MarkFunktion();
    int MarkVorstandsmitglieder();
    int MarkGeburtstagImMonat();
    void CopyEMailAdressen();
    void AddUGruppeMarkierte();
    void DelUGruppeMarkierte();
    void SetZeitungMarkierte();
    void ResetZeitungMarkierte();
    void SetMandatsRefAusMNR();

private:
    bool applyPending();
    bool nothingMarked();
    void groupsOfMarked(bool add);

    AppContext& m_context;
    TfrTabG& m_grid;
    std::function<int()> m_clubKey;
};

} // namespace qel
