/*
 * Holds two MeterPage tabs, one for a club's water main meters and one for its power main meters,
 * and passes the club, entering and leaving on to them. Only the visible tab is entered, and
 * m_current remembers which one so that leave() and a tab switch leave that same page. Tab
 * switches while the whole page is not entered only change the tab and open no grids.
 */
#include "members_plots/ui/ClubMainMetersPage.h"

#include "members_plots/ui/MeterPage.h"

#include "foundation/app/AppContext.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qel {

ClubMainMetersPage::ClubMainMetersPage(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ClubMainMetersPage"));
    auto* layout = new QVBoxLayout(this);
    auto* prints = new QToolButton(this);
    prints->setObjectName(QStringLiteral("btVordrucke"));
    prints->setText(QStringLiteral("Vordrucke"));
    prints->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(prints);
    m_waterForm = menu->addAction(QStringLiteral("Vordruck Hauptzählerablesung Wasser"));
    m_powerForm = menu->addAction(QStringLiteral("Vordruck Hauptzählerablesung Strom"));
    // The reading forms are prints of the report module.
    for (QAction* action : {m_waterForm, m_powerForm}) {
        action->setEnabled(false);
        action->setToolTip(QStringLiteral("Folgt mit dem Berichtsmodul"));
    }
    prints->setMenu(menu);
    layout->addWidget(prints, 0, Qt::AlignLeft);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PC_HZ"));
    // Neither page has an owner until setClub is called.
    m_water = new MeterPage(context, MeterKind::MainWater, m_pages);
    m_power = new MeterPage(context, MeterKind::MainPower, m_pages);
    m_pages->addTab(m_water, QStringLiteral("Wasser-Hauptzähler"));
    m_pages->addTab(m_power, QStringLiteral("Elekto-Hauptzähler"));
    connect(m_pages, &QTabWidget::currentChanged, this, &ClubMainMetersPage::subPageChanged);
    layout->addWidget(m_pages, 1);
    context.setPagePainter(m_pages);
}

void ClubMainMetersPage::setClub(qint64 idVe)
{
    m_water->setOwner(idVe);
    m_power->setOwner(idVe);
}

MeterPage* ClubMainMetersPage::page(int index) const
{
    // Any index other than 1, including -1 from an empty tab widget, maps to the water page.
    return index == 1 ? m_power : m_water;
}

void ClubMainMetersPage::enter()
{
    m_entered = true;
    m_current = m_pages->currentIndex();
    page(m_current)->enter();
}

bool ClubMainMetersPage::leave()
{
    m_entered = false;
    // The sub-page's result is passed on, so changes it could not write keep the page from being
    // left.
    return page(m_current)->leave();
}

void ClubMainMetersPage::subPageChanged(int index)
{
    if (!m_entered)
        return;
    // The old tab is left before the new one is entered, so only one sub-page has its grids open
    // at a time.
    page(m_current)->leave();
    m_current = index;
    page(index)->enter();
}

} // namespace qel
