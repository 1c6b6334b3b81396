#pragma once

#include "foundation/core/Money.h"

#include <QString>

namespace qel::charges {

// One member charge as the computation builds it before it is stored (T_MG_SOLL through
// P_SET_MG_SOLL). A computation fills it per row, per plot or per meter and hands it to the
// ChargeWriter, which finishes the texts and stores it.
//
// Quantities and prices keep four decimals (Money units of 1/10000); the stored total is the
// quantity times the price rounded to cents.
struct ChargeRecord {
    int idMg = 0;        // member
    int ka = 0;          // cost type
    int jahr = 0;        // business year of the row
    int idPz = 0;        // plot of a per-plot row, else 0
    QString garten;      // garden number of the plot (stored as a number; empty or not numeric: 0)
    QString att;         // addition to the garden number, trimmed
    QString me;          // unit
    QString otxt;        // the position text as found, without what a computation appends
    QString txt;         // the position text to write
    QString htxt;        // plot suffix appended to txt (" für Parzelle " garden " " addition)
    QString zusatz;      // additional text
    QString anhang;      // explanation of the amount (the attachment)
    QString znr;         // meter number of a consumption row, or the code of a work-hour row
    QString da;          // print the attachment: "J"/"N"
    QString parzellen;   // the plots concerned: garden and addition, entries separated by ", "
    Money bm;            // quantity
    Money ep;            // unit price

    // The total that is stored: RoundCents(quantity × price).
    Money total() const { return bm.timesRounded(ep, 2); }

    // AddParzelle: appends garden number and addition to the plot list.
    void addPlot()
    {
        if (!parzellen.isEmpty())
            parzellen += QStringLiteral(", ");
        parzellen += garten + att;
    }
    // Sets garden number, addition (trimmed), plot key and the plot suffix of the text.
    void setPlot(int plotId, const QString& garden, const QString& addition)
    {
        idPz = plotId;
        garten = garden.trimmed();
        att = addition.trimmed();
        htxt = QStringLiteral(" für Parzelle ") + garten + QLatin1Char(' ') + att;
    }
};

} // namespace qel::charges
