#pragma once

#include <QDialog>
#include <QString>

namespace qel {

class GridLayoutStore;
class TfrTabG;
class TfrmOkCancel;
namespace db { class Database; }

// "Standortsätze": the rates of one cadastral district per year (T_GEMARKUNG_SATZ) in a
// data-grid frame. Opening shows the district's rows and adds one when there is none; every
// new row carries the district and the current business year. OK writes the changes (a
// refused write keeps the window open with its message); Cancel closes, and rows already
// posted are written when the window goes.
class TfGemarkungsaetze : public QDialog {
    Q_OBJECT
public:
    TfGemarkungsaetze(db::Database& database, const QString& user, int businessYear,
                      GridLayoutStore* layouts = nullptr, QWidget* parent = nullptr);
    ~TfGemarkungsaetze() override;

    QString aGemarkung;  // set by the caller before the window is shown

    // The activation step: opens the district's rates (errors reach the caller).
    void FormActivate();

    TfrTabG* frTab() const { return m_frTab; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool okClick();

    db::Database& m_database;
    QString m_user;
    int m_businessYear;
    TfrTabG* m_frTab = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
    bool m_opened = false;
};

} // namespace qel
