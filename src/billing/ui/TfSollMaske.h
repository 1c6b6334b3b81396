#pragma once

#include "billing/ui/ChargeRowDialog.h"

namespace qel {

// "Zahlungssumme (Soll-Position)": a member's charge (member form) or a club's charge towards
// the federation (club form, federation edition). `Modus` is the level ("V" in the federation
// edition, "M" in the club edition; "V" for a club's charge), `Gruppe` the group tab the host
// is on ("Alles": all). The host binds its grid's rows, positioned on the row to edit.
class TfSollMaske : public ChargeRowDialog {
    Q_OBJECT
public:
    TfSollMaske(AppContext& context, RecordSet& rows, const QString& Modus, const QString& Gruppe,
                QWidget* parent = nullptr)
        : ChargeRowDialog(context, rows, Modus, Gruppe, Kind::Charge, parent)
    {
    }
};

} // namespace qel
