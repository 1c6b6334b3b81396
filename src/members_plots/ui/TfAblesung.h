#pragma once

#include "members_plots/Meters.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qel {

class AppContext;
class DateEdit;
class MoneyEdit;

// "Ablesung": one reading of a plot meter (Mode W or E) or of a club's main meter (Mode H):
// date, new and old reading, remark. OK checks the reading against the meter's other readings
// and saves it; the check box "Werteprüfung temporär deaktivieren" (not for main meters) lets
// the user confirm a reading the check refuses, for this one reading. Cancel, Escape and the
// window's close button save nothing.
class TfAblesung : public QDialog {
    Q_OBJECT
public:
    // Writes the reading and returns its key, or shows why not (nullopt: the dialog stays
    // open). The second argument is the confirmed exception.
    using Saver = std::function<std::optional<qint64>(const Reading& reading, bool confirmedException)>;

    TfAblesung(AppContext& context, const MeterRef& meter, QWidget* parent = nullptr);

    // The reading shown; a new one (id 0) gets `Default_Date` when it has no date.
    void setReading(const Reading& reading);
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    QChar Mode() const { return m_mode; }
    QDate Default_Date;

    // The reading as typed; valid only when typedReading() is true.
    Reading reading() const;
    // The key of the saved reading after OK.
    qint64 savedId() const { return m_savedId; }
    // Whether the value check is switched off (`free`).
    bool isFree() const;

    DateEdit* dateEdit() const { return m_date; }
    MoneyEdit* currentEdit() const { return m_current; }
    MoneyEdit* previousEdit() const { return m_previous; }
    QLineEdit* remarkEdit() const { return m_remark; }
    QCheckBox* freeBox() const { return m_free; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    // OK: false when the dialog stays open (message shown).
    bool OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    MeterRef m_meter;
    QChar m_mode;
    Reading m_reading;
    Saver m_saver;
    qint64 m_savedId = 0;
    DateEdit* m_date = nullptr;
    MoneyEdit* m_current = nullptr;
    MoneyEdit* m_previous = nullptr;
    QLineEdit* m_remark = nullptr;
    QCheckBox* m_free = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace qel
