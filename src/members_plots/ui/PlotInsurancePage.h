#pragma once

#include <QWidget>

#include <functional>

class QDialog;
class QPushButton;
class QSpinBox;

namespace qel {

class AppContext;
class TfrTabG;

// The garden-house insurance rows of one plot and year ("Laubenversicherung" of the plot form)
// or, for the club form's page "Laubenversicherungen", of all plots of a club in a year. New
// rows (plot only) get the key, the plot, the year, the club's only insurance when it has one,
// activated and with the base insurance, and open the insurance dialog; a double click opens
// it on the current row. "Daten neues Jahr kopieren" (plot only) copies the plot's rows of the
// current row's year into a chosen year.
class PlotInsurancePage : public QWidget {
    Q_OBJECT
public:
    enum class Scope { Plot, Club };
    // `owner` gives the plot's key (Scope::Plot) or the club's (Scope::Club); `club` the club of
    // the plot.
    PlotInsurancePage(Scope scope, AppContext& context, std::function<qint64()> owner, std::function<int()> club,
                      QWidget* parent = nullptr);
    ~PlotInsurancePage() override;

    void enter();
    bool leave();

    void newRow();
    void editRow();
    void copyToYear();

    std::function<int(QDialog&)> dialogRunner;

    QSpinBox* yearEdit() const { return m_year; }
    TfrTabG* grid() const { return m_grid; }
    QPushButton* copyButton() const { return m_copy; }

private:
    void open();
    int runDialog(QDialog& dialog);

    Scope m_scope;
    AppContext& m_context;
    std::function<qint64()> m_owner;
    std::function<int()> m_club;
    QSpinBox* m_year = nullptr;
    QPushButton* m_copy = nullptr;
    TfrTabG* m_grid = nullptr;
    bool m_entered = false;
    bool m_dialogOpen = false;
};

} // namespace qel
