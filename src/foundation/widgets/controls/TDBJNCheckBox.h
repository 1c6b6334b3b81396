#pragma once

#include "foundation/core/Value.h"

#include <QCheckBox>
#include <QStringList>

namespace qel {

// A check box for the database's yes/no text columns, bound with FormBinding::bind. Ticked
// stands for the values of valueChecked(), not ticked for valueUnchecked() (lists separated
// by ";"; any listed text in the field shows as such, compared ignoring case); ticking writes
// the first value of the list. Default "J" and "N"; some forms use "1" and "0". A field
// holding neither (or nothing) shows not ticked and is left as it is until the user clicks.
class TDBJNCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBJNCheckBox(const QString& caption = {}, QWidget* parent = nullptr);

    void setValueChecked(const QString& values);    // "J" or "J;Wahr;Ja"
    void setValueUnchecked(const QString& values);
    QString valueChecked() const { return m_checked.join(QLatin1Char(';')); }
    QString valueUnchecked() const { return m_unchecked.join(QLatin1Char(';')); }

    // Whether a field value shows ticked.
    bool isCheckedValue(const Value& value) const;
    bool isUncheckedValue(const Value& value) const;
    // The value a tick (true) or untick writes: the first of the list.
    QString valueFor(bool checked) const;

private:
    QStringList m_checked;
    QStringList m_unchecked;
};

// The same with the value lists "J;Wahr;Ja;Ein;W;E" (ticked) and "N;Falsch;Nein;Aus;F;A".
class TDBFBCheckBox : public TDBJNCheckBox {
    Q_OBJECT
public:
    explicit TDBFBCheckBox(const QString& caption = {}, QWidget* parent = nullptr);
};

} // namespace qel
