/*
 * Connects the member-by-member charge run to the electricity and water computation. One
 * FirebirdMediaChargeData is created on the first calculate() and then pointed at each member's
 * transaction with use(). One MediaChargeComputation is cached for each club and year. calculate()
 * writes the member's rows, or returns a stop or a negative-loss question, and queues new
 * warnings. Once no transaction is open, the run is expected to call showWarnings() and ask(), and
 * a "Ja" to ask() applies to every cached computation and to later ones.
 */
#include "billing/charges/MediaChargeAdapter.h"

#include "billing/charges/FirebirdMediaChargeData.h"
#include "billing/charges/MediaCharges.h"
#include "foundation/interaction/Prompter.h"

#include <utility>

namespace qel::charges {

namespace {

MediaSettings electricitySettings(const ClubBillingSettings& s)
{
    // Holds the electricity period, settings and advance mode, with the mode text trimmed so
    // comparisons ignore padding.
    return {s.azEnergieVon, s.azEnergieBis, s.hzEnergie, s.vorschEnergie, s.vorschModeEnergie.trimmed()};
}

MediaSettings waterSettings(const ClubBillingSettings& s)
{
    return {s.azWasserVon, s.azWasserBis, s.hzWasser, s.vorschWasser, s.vorschModeWasser.trimmed()};
}

} // namespace

MediaChargeAdapter::MediaChargeAdapter(Prompter& prompter) : m_prompter(prompter) {}

MediaChargeAdapter::~MediaChargeAdapter() = default;

MediaChargeComputation& MediaChargeAdapter::computation(const ChargeContext& context)
{
    // The first use of a club and year creates an empty slot through operator[], which is filled
    // below, so each pair builds its computation only once.
    auto& slot = m_computations[{context.idVe, context.row.jahr}];
    if (!slot) {
        slot = std::make_unique<MediaChargeComputation>(*m_data, context.idVe, context.row.jahr,
                                                        electricitySettings(context.settings),
                                                        waterSettings(context.settings));
        // A computation created after the negative loss was accepted inherits that answer.
        if (m_negativeLossAccepted)
            slot->acceptNegativeLoss();
    }
    return *slot;
}

RowOutcome MediaChargeAdapter::calculate(ChargeContext& context, db::Transaction& transaction)
{
    // The data object is built on the first call only; every call then rebinds it to the current
    // member's transaction and year.
    if (!m_data)
        m_data = std::make_unique<FirebirdMediaChargeData>(transaction, context.data);
    m_data->use(transaction, context.data, context.row.jahr);
    MediaChargeComputation& calc = computation(context);
    const MediaChargeRequest request{context.row.idMg, context.row.idKa, context.member.status.trimmed()};

    MediaChargeResult result;
    try {
        result = calc.computeMember(request);
        for (const QString& line : result.protocol)
            context.log(line);
        // Shown by the run once the member's transaction is gone.
        for (const QString& warning : result.warnings) {
            // insert().second is true only the first time a text is seen, so each warning is
            // queued once.
            if (m_warned.insert(warning).second)
                m_pendingWarnings << warning;
        }
        // Nothing of the member is written yet. The question is asked by the run once it
        // holds no transaction open; "Ja" lasts for the run, "Nein" leaves the open charges.
        if (result.outcome == MediaChargeResult::Outcome::NegativeLoss)
            return {false, QString(), NegativeLossQuestion()};
        if (result.outcome == MediaChargeResult::Outcome::Stopped)
            return {false, result.message};

        const Medium medium = MediaChargeComputation::mediumOf(request.idKa);
        ChargeRecord& record = context.record;
        // Open charges of replaced plots are deleted before the new rows are written in the same
        // transaction.
        for (int idPz : result.replacedPlots)
            context.writer.deleteOpenPlotCharges(record, idPz);
        for (const MediaChargeRow& row : result.rows) {
            // The shared record is reset field by field for each row, so no text, plot list or
            // extra text carries over from the previous row.
            record.txt = record.otxt;
            record.setPlot(row.idPz, row.garden, row.addition);
            record.parzellen.clear();
            record.addPlot();
            record.znr = row.meter;
            record.bm = row.quantity;
            record.ep = row.unitPrice;
            record.anhang = row.attachment;
            record.zusatz.clear();
            context.writer.write(record);
        }
        // Zero readings are closed only after every row has been written.
        for (const ReadingsToClose& meter : result.closedReadings)
            m_data->closeZeroReadings(medium, meter.idPz, meter.meter);
    } catch (...) {
        // Statements prepared in a failed transaction are prepared anew for the next member.
        m_data.reset();
        m_computations.clear();
        throw;
    }
    return {};
}

void MediaChargeAdapter::showWarnings()
{
    // The queue is emptied before prompting, so a warning raised later is not shown twice.
    const QStringList warnings = std::exchange(m_pendingWarnings, {});
    for (const QString& warning : warnings)
        m_prompter.warning(warning);
}

bool MediaChargeAdapter::ask(const QString& question)
{
    // Any answer other than Yes leaves the flag unset and the computations unchanged.
    if (m_prompter.askYesNo(question) != Prompter::Answer::Yes)
        return false;
    m_negativeLossAccepted = true;
    for (auto& [key, other] : m_computations)
        other->acceptNegativeLoss();
    return true;
}

} // namespace qel::charges
