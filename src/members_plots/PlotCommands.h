#pragma once

#include "members_plots/PlotQueries.h"

#include <QChar>
#include <QDate>
#include <QList>

#include <functional>

namespace qel {

class AppContext;

// The bulk commands of the plot list and of the club form's plot tools, with their questions
// and messages. Each acts on the plots the list shows (a club, or every club for idVe 0), says
// which in its question, and writes in one transaction: all or nothing. The host reads its
// rows again when a command reports a change.
class PlotCommands {
public:
    explicit PlotCommands(AppContext& context);

    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // "Automatisches Anlagen von n Parzellen": the question, the count, then that many plots of
    // the club without number (journal lines 'I' when `journal`). The keys of the new plots;
    // none when cancelled, for a count that is no whole number (message) or without a club.
    QList<qint64> createMany(const NewPlotDefaults& defaults, bool journal);

    // "Letzten Pächterwechsel bei allen Parzellen aktualisieren". True when it ran.
    bool updateLastTenantChange(int idVe);
    // "Alle Parzellen auf "frei" setzen": leases ended, insurance rows switched off. True when it ran.
    bool freeAll(int idVe);
    // "Reihenfolge Z-Ablesungen entspr. Gartennr.": needs a club. True when it ran.
    bool setReadingOrder(int idVe);

    // "Erzeuge csv-Exportdatei zur Erfassung neuer Zähler" ('W' water, 'E' electricity) for the
    // marked plots: the sheet in the temporary table TEMP, then saved as
    // "WASSERZAEHLERDATEN_NEU.csv" / "STROMZAEHLERDATEN_NEU.csv" in the export folder or shown
    // in the table window. Returns the file written (empty when none).
    QString exportNewMeterSheet(QChar kind, const QList<qint64>& plots);

private:
    QString scope(int idVe);

    AppContext& m_context;
    std::function<QDate()> m_today;
};

} // namespace qel
