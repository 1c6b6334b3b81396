#pragma once

#include "members_plots/Meters.h"

#include <QDate>
#include <QWidget>

#include <functional>

namespace qel {

class AppContext;
class TfrTabG;

// The meters of one owner and kind with their readings: the page "Wasser" or "Elektro" of the
// plot form, and the club form's pages of the main meters. Above, "Zählerinformationen:" (the
// meters, those in use first); below, "Ablesungen:" (the readings of the meter chosen above,
// newest first). Meters and readings are kept through their dialogs, each save in a unit of
// work of its own; the grids only show (they are read again by key after a dialog).
class MeterPage : public QWidget {
    Q_OBJECT
public:
    MeterPage(AppContext& context, MeterKind kind, QWidget* parent = nullptr);
    ~MeterPage() override;

    MeterKind kind() const { return m_kind; }
    // The plot (plot meters) or the club (main meters) whose meters are shown.
    void setOwner(qint64 owner) { m_owner = owner; }
    qint64 owner() const { return m_owner; }
    // The date a new reading is preset with, and what is told of a saved reading's date (the
    // plot form remembers the last reading date of each kind).
    void setDefaultDate(std::function<QDate()> date) { m_defaultDate = std::move(date); }
    void setDateUsed(std::function<void(const QDate&)> used) { m_dateUsed = std::move(used); }

    // Entering the page: the meters, the first one current, and its readings.
    void enter();
    // Leaving it: both grids closed.
    bool leave();

    TfrTabG* meterGrid() const { return m_meters; }
    TfrTabG* readingGrid() const { return m_readings; }
    // The meter chosen above (empty number when none).
    MeterRef currentMeter() const;
    qint64 currentReading() const;

public slots:
    void NewMeter();
    void EditMeter();
    void DeleteMeterClick();
    void NewReading();
    void EditReading();
    void DeleteReadingClick();
    // "Korrekturbuchung Zähler" (plot meters).
    void CorrectionClick();
    // "RENR nachtragen, falls bereits berechnet" (plot meters).
    void InvoiceNumberClick();

private:
    void openMeters(const QString& locateNumber = {});
    void openReadings(qint64 locateId = 0);
    void meterChanged();
    void openMeterDialog(const QString& storedNumber);
    void openReadingDialog(const Reading& reading);

    AppContext& m_context;
    MeterKind m_kind;
    qint64 m_owner = 0;
    QString m_currentNumber;
    bool m_opening = false;
    std::function<QDate()> m_defaultDate;
    std::function<void(const QDate&)> m_dateUsed;
    TfrTabG* m_meters = nullptr;
    TfrTabG* m_readings = nullptr;
};

} // namespace qel
