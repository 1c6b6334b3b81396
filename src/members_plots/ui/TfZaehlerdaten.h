#pragma once

#include "members_plots/Meters.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;
class DateEdit;
class MoneyEdit;

// "Zählerdaten": one meter of a plot (typ W or E): number, start reading, credit, in use, info,
// date entered, maker, type, calibration year and last year of validity, with "Berechnen" for
// the latter. OK refuses an empty number and saves through the opener; cancel saves nothing.
// The club's main meters use the same dialog as TfHZaehlerdaten (with the factor).
class TfZaehlerdaten : public QDialog {
    Q_OBJECT
public:
    // Saves the meter (true) or shows why not (false: the dialog stays open).
    using Saver = std::function<bool(const MeterData& data)>;

    TfZaehlerdaten(AppContext& context, MeterKind kind, QWidget* parent = nullptr);

    QChar typ() const { return KindLetter(m_kind); }
    void setData(const MeterData& data);
    MeterData data() const;
    void setSaver(Saver saver) { m_saver = std::move(saver); }

    QLineEdit* numberEdit() const { return m_number; }
    MoneyEdit* startEdit() const { return m_start; }
    MoneyEdit* creditEdit() const { return m_credit; }
    MoneyEdit* factorEdit() const { return m_factor; }
    QCheckBox* activeBox() const { return m_active; }
    DateEdit* createdEdit() const { return m_created; }
    QLineEdit* calibrationYearEdit() const { return m_calibrationYear; }
    QLineEdit* validUntilEdit() const { return m_validUntil; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    bool OKClick();
    // "Berechnen": the last year of validity from the calibration year and a period.
    void BerechnenClick();

private:
    AppContext& m_context;
    MeterKind m_kind;
    MeterData m_data;
    Saver m_saver;
    QLineEdit* m_number = nullptr;
    MoneyEdit* m_start = nullptr;
    MoneyEdit* m_credit = nullptr;
    MoneyEdit* m_factor = nullptr;
    QCheckBox* m_active = nullptr;
    QLineEdit* m_info = nullptr;
    DateEdit* m_created = nullptr;
    QLineEdit* m_maker = nullptr;
    QLineEdit* m_typeName = nullptr;
    QLineEdit* m_calibrationYear = nullptr;
    QLineEdit* m_validUntil = nullptr;
    QPushButton* m_ok = nullptr;
};

// "Hauptzählerdaten": a main meter of the club.
class TfHZaehlerdaten : public TfZaehlerdaten {
    Q_OBJECT
public:
    TfHZaehlerdaten(AppContext& context, MeterKind kind, QWidget* parent = nullptr) : TfZaehlerdaten(context, kind, parent) {}
};

} // namespace qel
