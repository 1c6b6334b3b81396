#pragma once

#include <QString>

namespace qel {

class AppContext;

// The question a business year without accounts brings: "Es sind keine Konten für das
// Geschäftsjahr vorhanden. Wollen Sie den Standardkontenrahmen übernehmen?". Asked when a
// bookkeeping window or the payment dialog opens such a year of the connected client; "Ja"
// makes the year's accounts and groups from the edition's delivered chart. After "Nein" the
// program does not ask again for that client and year until it ends (the account overview
// still asks, where accounts are kept on purpose). A locked year or a year with accounts asks
// nothing. True when the year has accounts afterwards.
bool OfferStandardChart(AppContext& context);

// The question's text (the account overview asks it too).
QString NoAccountsQuestion();

// The account overview's own answer "Nein": the other windows do not ask again.
void NoteChartDeclined(AppContext& context, int year);

} // namespace qel
