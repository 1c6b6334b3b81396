#pragma once

#include <QWidget>

class QAction;
class QTabWidget;

namespace qel {

class AppContext;
class MeterPage;

// The club's main meters: the sub-pages "Wasser-Hauptzähler" and "Elekto-Hauptzähler", each
// with the meters and the readings of the meter chosen. Entering a sub-page opens its grids,
// leaving it closes them. The reading-form prints come with the report module.
class ClubMainMetersPage : public QWidget {
    Q_OBJECT
public:
    explicit ClubMainMetersPage(AppContext& context, QWidget* parent = nullptr);

    void setClub(qint64 idVe);
    void enter();
    bool leave();

    QTabWidget* pages() const { return m_pages; }
    MeterPage* waterPage() const { return m_water; }
    MeterPage* powerPage() const { return m_power; }
    // "Vordruck Hauptzählerablesung Wasser" / "... Strom".
    QAction* waterFormAction() const { return m_waterForm; }
    QAction* powerFormAction() const { return m_powerForm; }

private:
    MeterPage* page(int index) const;
    void subPageChanged(int index);

    AppContext& m_context;
    QTabWidget* m_pages = nullptr;
    MeterPage* m_water = nullptr;
    MeterPage* m_power = nullptr;
    QAction* m_waterForm = nullptr;
    QAction* m_powerForm = nullptr;
    int m_current = 0;
    bool m_entered = false;
};

} // namespace qel
