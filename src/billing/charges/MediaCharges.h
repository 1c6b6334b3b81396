#pragma once

#include "billing/charges/MediaChargeData.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace qel::charges {

// Electricity (8000 to 8600) and water (9000 to 9600) charges of a member's plots: flat and
// fixed charges, consumption per meter, the vacant plots' consumption, the advance, the loss
// between the club's main meters and its sub-meters, and the credit of a meter.
//
// The computation is pure: it reads through MediaChargeData and returns the rows to write,
// the plots whose open charges they replace and the meters whose zero readings are closed.
// The caller writes all of it in the member's transaction (MediaChargeWriter.h).

// One row to store for the member: the cost type's text, unit and flags come from the
// member's charge row the computation was started from.
struct MediaChargeRow {
    int idKa = 0;
    int idPz = 0;
    QString garden;
    QString addition;
    QString meter;
    Money quantity;  // four decimals
    Money unitPrice; // four decimals
    QString attachment;

    bool operator==(const MediaChargeRow&) const = default;
};

// A meter whose open readings without consumption are marked as settled.
struct ReadingsToClose {
    int idPz = 0;
    QString meter;
    bool operator==(const ReadingsToClose&) const = default;
};

struct MediaChargeRequest {
    int idMg = 0;
    int idKa = 0;
    QString memberStatus; // "A", "P", "E", "V", ...
};

struct MediaChargeResult {
    enum class Outcome {
        Done,         // rows computed (possibly none)
        NegativeLoss, // the loss would be negative: ask, then compute again or stop
        Stopped       // the run must stop; `message` says why
    };
    Outcome outcome = Outcome::Done;
    QString message;
    std::vector<int> replacedPlots; // open charges of the cost type on these plots are replaced
    std::vector<MediaChargeRow> rows;
    std::vector<ReadingsToClose> closedReadings;
    QStringList protocol;
    QStringList warnings; // shown once to the user (an ambiguous loss preset)
};

// Whether the cost type is a consumption counted from a plot meter's open readings (the
// members' or the vacant plots', electricity or water).
bool IsMeteredConsumption(int idKa);

// The question asked when the loss comes out negative; "Ja" goes on with a loss of 0 and asks
// no more in the run, "Nein" stops the run.
QString NegativeLossQuestion();

class MediaChargeComputation {
public:
    // One calculator per club run: club-wide sums are read once and kept for the run.
    MediaChargeComputation(MediaChargeData& data, int idVe, int year, MediaSettings electricity,
                          MediaSettings water);

    static bool handles(int idKa);
    static Medium mediumOf(int idKa);

    // The user chose to go on with a loss of 0; lasts for the run.
    void acceptNegativeLoss() { m_negativeLossAccepted = true; }
    bool negativeLossAccepted() const { return m_negativeLossAccepted; }

    // All plots the cost type charges for the member: the member's connected plots, or for
    // the vacant plots' consumption the club's vacant connected plots.
    MediaChargeResult computeMember(const MediaChargeRequest& request);

private:
    struct ClubLoss {
        Money subTotal;
        Money mainTotal;
        Money loss;
        bool fromMainMeters = false;
        QStringList protocol;
        QStringList warnings;
    };

    bool computePlot(const MediaChargeRequest& request, const MediaPlot& plot, MediaChargeResult& result);
    bool computeLoss(const MediaChargeRequest& request, int kind, const PlotMeter& meter, int idPz,
                     MediaChargeResult& result);
    Money price(const MediaChargeRequest& request, int idKa, MediaChargeResult& result);
    Money readings(Medium medium, int idPz, const PlotMeter& meter, QString& attachment);
    const ClubLoss& clubLoss(Medium medium, int base);
    const MediaSettings& settings(Medium medium) const;
    QString unit(Medium medium);

    MediaChargeData& m_data;
    int m_idVe;
    int m_year;
    MediaSettings m_electricity;
    MediaSettings m_water;
    bool m_negativeLossAccepted = false;
    std::map<Medium, ClubLoss> m_clubLoss;
    std::map<Medium, int> m_connectedPlots;
    std::map<Medium, QString> m_units;
};

} // namespace qel::charges
