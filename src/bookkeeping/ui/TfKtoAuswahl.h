#pragma once

#include "foundation/db/Statement.h"

#include <QDialog>
#include <QString>

class QToolButton;

namespace qel {

class AppContext;
class TSQLComboBox;

// "Kontoauswahl": picks one account of a year. A caller may replace SQL (and its parameters)
// and preset skonto; after OK with skonto not empty it takes skonto and sKontotext. OK keeps
// the account as the user's "LAST_KONTO". The box can be typed into: OK takes the account the
// text shows, and refuses a text that names no account of the list (the dialog stays open).
class TfKtoAuswahl : public QDialog {
    Q_OBJECT
public:
    explicit TfKtoAuswahl(AppContext& context, QWidget* parent = nullptr);

    QString SQL;
    db::Params params;
    QString skonto;
    QString sKontotext;

    TSQLComboBox* KontoBox() const { return m_accounts; }
    QToolButton* lastButton() const { return m_last; }

    // Fills the list and selects a preset account (done when shown).
    void FormActivate();
    // "Letztes gewähltes Konto auswählen"
    void LastKontoClick();
    void chooseEntry(int index);
    // false (after the message) when the typed text names no account of the list.
    bool OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool selectAccount(const QString& account);
    bool takeShownAccount();

    AppContext& m_context;
    TSQLComboBox* m_accounts = nullptr;
    QToolButton* m_last = nullptr;
};

} // namespace qel
