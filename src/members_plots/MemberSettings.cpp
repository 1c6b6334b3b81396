#include "members_plots/MemberSettings.h"

#include "foundation/core/Error.h"
#include "foundation/settings/Storage.h"

namespace qel {

namespace {

Value item(const TStorage* vars, const char* name, const Value& fallback)
{
    if (!vars)
        return fallback;
    try {
        return vars->ReadItem(QStringLiteral("QEL"), QString::fromLatin1(name));
    } catch (const Error&) {
        return fallback;
    }
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("J") : QStringLiteral("N");
}

} // namespace

MemberSettings MemberSettings::read(const TStorage* vars)
{
    MemberSettings s;
    s.history = item(vars, "MPJOURNALE", false).toBool();
    s.unfallJa = yesNo(item(vars, "UNFALL_JA", false).toBool());
    s.haftpflichtJa = yesNo(item(vars, "HAFTPFLICHT_JA", false).toBool());
    s.rechtsschutzJa = yesNo(item(vars, "RECHTSSCHUTZ_JA", false).toBool());
    s.zahlart = item(vars, "ZAHLART", QString()).toString();
    s.zahlmodus = item(vars, "ZAHLMODUS", QStringLiteral("J")).toString();
    s.autoMnr = item(vars, "AUTOMNR", true).toBool();
    s.checkMnr = item(vars, "CHECK_MNR", false).toBool();
    s.statusProto = item(vars, "STATUSPROTO", false).toBool();
    s.ohneReKopf = item(vars, "OHNEREKOPF", false).toBool();
    return s;
}

} // namespace qel
