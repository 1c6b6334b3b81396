#pragma once

#include "foundation/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// The four kinds of meters: the water and electricity meters of a plot, and the club's main
// water and electricity meters. Each kind has a meter table and a reading table of its own
// with the same columns; the owner is the plot (ID_PZ) or the club (ID_VE).
enum class MeterKind { PlotWater, PlotPower, MainWater, MainPower };

// 'W' or 'E' to a plot meter kind, and to a main meter kind.
MeterKind PlotMeterKind(QChar letter);
MeterKind MainMeterKind(QChar letter);
// 'W' for water, 'E' for electricity.
QChar KindLetter(MeterKind kind);
bool IsMainMeter(MeterKind kind);

// The table names of a kind (from this code only, never from input).
struct MeterTables {
    QString meters;    // T_PARZ_WZ
    QString readings;  // T_PARZ_WZ_ABL
    QString owner;     // ID_PZ or ID_VE
    QString keyProc;   // P_GETNEXT_ID_WZAB
};
const MeterTables& TablesOf(MeterKind kind);

// One meter: its kind, its owner (plot or club key) and its number.
struct MeterRef {
    MeterKind kind = MeterKind::PlotWater;
    qint64 owner = 0;
    QString number;
};

// The columns of a meter row. `factor` belongs to main meters only.
struct MeterData {
    QString number;
    bool active = true;
    Money start;
    Money credit;
    Money factor = Money::fromInt(1);
    QString info;
    QDate created;
    QString maker;
    QString typeName;
    int calibrationYear = 0;
    int validUntil = 0;
    bool operator==(const MeterData&) const = default;
};

// A new meter of the kind: in use, start reading and credit 0; a main meter has factor 1 and
// is entered today.
MeterData NewMeterData(MeterKind kind, const QDate& today = QDate::currentDate());
// The meter as stored; qel::Error when there is none.
MeterData ReadMeter(db::Database& database, const MeterRef& meter);
// Saves the meter of `owner`: inserted when `storedNumber` is empty, else the row with that
// number is updated (a changed number goes to its readings too, so they stay with it). A new
// plot meter in use puts the plot's other meters of the kind out of use (it replaces them).
// qel::Error with the German message when the number is empty or taken, when the start
// reading is below zero, and, given the
// meter as the dialog read it (`asLoaded`), when another seat changed the row since.
void SaveMeter(db::Transaction& transaction, MeterKind kind, qint64 owner, const QString& storedNumber,
               const MeterData& data, const MeterData* asLoaded = nullptr);
// Deletes the meter with its readings. A meter that holds credit is refused.
void DeleteMeter(db::Transaction& transaction, const MeterRef& meter);
int ReadingCount(db::Database& database, const MeterRef& meter);

// The calibration periods (years) of the meter classes of a kind ('W' or 'E'), ascending,
// each once.
QList<int> CalibrationPeriods(db::Database& database, QChar kindLetter);
// The last year of validity: calibration year plus period; 0 when there is no period.
int CalibrationEnd(int calibrationYear, std::optional<int> period);

// One reading. `id` 0 is a reading not saved yet.
struct Reading {
    qint64 id = 0;
    QDate date;
    Money previous;  // ANFSTAND, "Zählerstand alt"
    std::optional<Money> current;  // ENDSTAND, "Zählerstand neu"
    QString remark;
    QString invoiceNumber;  // RENR
};
// ENDSTAND - ANFSTAND, exactly.
Money Consumption(const Reading& reading);

// The reading a new reading starts from: the ENDSTAND of the newest reading of the meter (by
// date), else the meter's start reading; for a main meter what P_GET_MAX_H_..._STAND says.
Money PreviousReading(db::Database& database, const MeterRef& meter);
// A new reading of the meter: its previous reading set, the date `date`.
Reading NewReading(db::Database& database, const MeterRef& meter, const QDate& date);
Reading ReadReading(db::Database& database, MeterKind kind, qint64 id);

// What is wrong with a reading compared with the other readings of its meter. A new reading
// must come after the newest one (by date) and not stand below it; an edited one must lie
// between its neighbours.
struct ReadingCheck {
    enum class Problem { None, NoDate, NoValue, BelowPrevious, NotLater, AboveNext, SameDate, OutOfPlace, Negative };
    Problem problem = Problem::None;
    Money neighbourValue;   // the previous reading's value (BelowPrevious), the next one's (AboveNext)
    QDate neighbourDate;
    QDate nextDate;         // OutOfPlace: the previous reading's date is neighbourDate, the next one's this
    bool ok() const { return problem == Problem::None; }
    // The check box "Werteprüfung temporär deaktivieren" can let these through.
    // A reading moved past another one (OutOfPlace) is never let through: the readings' chain
    // of start values would no longer follow their dates. Nor is a value below zero, which no
    // meter shows.
    bool confirmable() const
    {
        return problem != Problem::None && problem != Problem::NoDate && problem != Problem::NoValue
            && problem != Problem::OutOfPlace && problem != Problem::Negative;
    }
    QString message() const;
};
ReadingCheck CheckReading(db::Database& database, const MeterRef& meter, const Reading& reading);
ReadingCheck CheckReading(db::Transaction& transaction, const MeterRef& meter, const Reading& reading);

// A new reading whose start value ("Zählerstand alt") is still the one proposed when its
// dialog opened (`asLoaded`) while the meter's newest reading has moved on since, because
// another seat entered one: the refusal naming both start values, and the newest reading now
// (the start to propose instead). The refusal is empty otherwise (an edited reading, a typed
// start, no reading meanwhile). qel::Error when another seat deleted the meter.
struct OvertakenReading {
    QString refusal;
    Money start;
};
OvertakenReading NewReadingOvertaken(db::Database& database, const MeterRef& meter, const Reading& reading,
                                     const Reading& asLoaded);
// Saves the reading with its consumption; returns its key (drawn for a new one). The check
// runs again in the saving transaction; with `confirmedException` (the user switched the
// value check off for this reading; plot meters only) a value or date the check refuses is
// written all the same, also past the reading table's trigger, for this transaction only.
// qel::Error with the check's message otherwise.
// An edited reading: one already charged (with an invoice number) keeps its values and date
// (only its remark may change); a changed value is carried into the following reading when
// that one started from the old value (its start and consumption follow), and refused when
// that following reading is charged already.
// A reading of a meter that no longer exists (another seat deleted it) is refused.
// Given the reading as the dialog read it (`asLoaded`): an edited reading that another seat
// changed since is refused, and so is a new one whose start value ("Zählerstand alt", kept as
// proposed) no longer follows the newest reading because another seat entered one meanwhile.
qint64 SaveReading(db::Transaction& transaction, const MeterRef& meter, const Reading& reading,
                   bool confirmedException = false, const Reading* asLoaded = nullptr);
// Deletes a reading; one already charged (with an invoice number) is refused. The following
// reading that started from it starts where it started (its consumption follows); refused
// when that one is charged already.
void DeleteReading(db::Transaction& transaction, MeterKind kind, qint64 id);

// "Korrekturbuchung Zähler": from `date` on the plot meter stands at `value`. Refused below
// the meter's start reading ("Zählerstand kann nicht kleiner als der Anfangsstand sein").
void BookCorrection(db::Transaction& transaction, const MeterRef& meter, const QDate& date, Money value);

// The invoice number of a charged target charge of the plot meter whose quantity is the
// consumption; empty when there is none.
QString ChargedInvoiceNumber(db::Database& database, const MeterRef& meter, Money consumption);
void SetReadingInvoiceNumber(db::Transaction& transaction, MeterKind kind, qint64 id, const QString& invoiceNumber);

} // namespace qel
