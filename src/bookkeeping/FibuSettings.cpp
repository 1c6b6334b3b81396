#include "bookkeeping/FibuSettings.h"

#include "foundation/settings/Settings.h"
#include "foundation/settings/Storage.h"

namespace qel {

FibuSettings FibuSettings::read(const TStorage& settings)
{
    FibuSettings s;
    s.autoBnr = settings.readBool(Settings::AUTOBNR);
    s.byAccountKind = settings.readBool(Settings::BELKONTO);
    s.byMoneyAccount = settings.readBool(Settings::GELDKO);
    s.vornull = settings.readInt(Settings::VORNULL);
    s.ker = settings.readString(Settings::KER).trimmed();
    s.kar = settings.readString(Settings::KAR).trimmed();
    s.kgt = settings.readString(Settings::KGT).trimmed();
    s.bk = settings.readString(Settings::BK).trimmed();
    s.kk = settings.readString(Settings::KK).trimmed();
    s.cashAccount = settings.readString(Settings::FKKAS).trimmed();
    s.inputTaxAccount = settings.readString(Settings::FKVST).trimmed();
    s.outputTaxAccount = settings.readString(Settings::FKUST).trimmed();
    return s;
}

} // namespace qel
