#pragma once

#include "billing/ui/ChargeRowDialog.h"

namespace qel {

// "Zahlungsvorgabe": a club's price preset for its members (club form, rows of BEZUG "M";
// `Modus` "M") or the federation's price of a cost type (federation form, T_KA_VB; `Modus` "V").
// The host binds its grid's rows, positioned on the row to edit.
class TfSollMaskeKA : public ChargeRowDialog {
    Q_OBJECT
public:
    TfSollMaskeKA(AppContext& context, RecordSet& rows, const QString& Modus, QWidget* parent = nullptr)
        : ChargeRowDialog(context, rows, Modus, QStringLiteral("Alles"), Kind::Preset, parent)
    {
    }
};

} // namespace qel
