/*
 * Works out the generator's target sizes from a number of clubs and members, and maps the two
 * named sizes onto that rule.
 */
#include "synth/SynthSize.h"

namespace qel::synth {

SynthSize ProportionalSize(int clubs, int members)
{
    SynthSize size;
    size.name = QStringLiteral("%1/%2").arg(clubs).arg(members);
    size.clubs = clubs;
    size.members = members;
    // 22 plots and 40 meters per 25 members, with 64-bit products so large member counts do not
    // overflow; 100 members give 88 plots, 160 meters and 480 readings, three per meter.
    size.plots = int(qint64(members) * 22 / 25);
    size.meters = int(qint64(members) * 40 / 25);
    size.readings = size.meters * 3;
    return size;
}

std::optional<SynthSize> SizeByName(const QString& name)
{
    if (name == QLatin1String("small")) {
        SynthSize size = ProportionalSize(3, 100);
        size.name = name;
        return size;
    }
    if (name == QLatin1String("federation")) {
        SynthSize size = ProportionalSize(250, 25000);
        size.name = name;
        return size;
    }
    return std::nullopt;
}

QStringList SizeNames()
{
    return {QStringLiteral("small"), QStringLiteral("federation")};
}

} // namespace qel::synth
