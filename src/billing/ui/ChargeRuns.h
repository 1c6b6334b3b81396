#pragma once

#include "billing/InvoiceLevel.h"
#include "billing/InvoiceWriter.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace qel {

class AppContext;
struct ClubChargeRunResult;

// The charge and invoice runs the club form and the federation form start: their questions, the
// progress window with "Abbrechen", and the closing message that says what was written and who
// failed. The work itself is InvoiceWriter's and the club charge computation's.

// The club form's member invoices of the year (ChargeScope::Year) or of every open charge up to
// the year: backup offer, print-flag hint, confirmation, run. Returns what the run gave
// (std::nullopt when the user said no).
std::optional<InvoiceRunResult> RunMemberInvoices(AppContext& context, int idVe, int year, ChargeScope scope,
                                                  QWidget* parent);

// The federation form's club invoices of the year (or every open charge up to it).
std::optional<InvoiceRunResult> RunClubInvoices(AppContext& context, int year, ChargeScope scope, QWidget* parent);

// The federation form's recomputation of the clubs' charges: all cost types (`costTypes` empty,
// after its question) or the open rows of the marked ones.
std::optional<ClubChargeRunResult> RunClubRecomputation(AppContext& context, int year, const QList<int>& costTypes,
                                                        QWidget* parent);

// The club form's recomputation of its rows (marked or shown): after its question.
std::optional<ClubChargeRunResult> RunClubRowRecomputation(AppContext& context, const QList<qint64>& idSolls);

// The club form's member charge computation of the year: every row of every member who is not
// archived, or the open rows of the given cost types; progress with "Abbrechen", closing message.
std::optional<int> RunMemberChargeComputation(AppContext& context, int idVe, int year, const QList<int>& costTypes,
                                              QWidget* parent);
// The member form's computation of the given charge rows of one member.
bool RunMemberRowComputation(AppContext& context, int idVe, int idMg, const QList<qint64>& idSolls);

// Charges of one recipient into a new invoice of the year the form shows its charges of (or,
// with `idRe`, into an existing one), with the messages of the member and club forms; refused
// with the run's message while charges of a club and year are half computed. True when an
// invoice was written.
bool InvoiceChargesOf(AppContext& context, InvoiceLevel level, int recipient, const QList<qint64>& charges,
                      const QDate& date, int year, std::optional<int> idRe = std::nullopt);

// The closing message of a run.
void ShowInvoiceRunResult(AppContext& context, const InvoiceRunResult& result);

// Tells the charge runs that were cut off (CutOffRunMessages) as one warning: of one club (its
// member charge runs; 0: the federation's runs over its clubs) or, without a club, all of them
// (at the start). Nothing when there are none.
void TellCutOffChargeRuns(AppContext& context, std::optional<int> idVe = std::nullopt);

// The crosstab previews of the coming invoices: `column` ID_KA or KONTO; with `year` only the
// charges of that year. Members of club `idVe` (not archived), or the federation's clubs.
void ShowMemberChargeCrosstab(AppContext& context, int idVe, std::optional<int> year, const QString& column);
void ShowClubChargeCrosstab(AppContext& context, std::optional<int> year, const QString& column);

} // namespace qel
