#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qel::synth {

// How big a synthetic federation is. Plots, meters and readings follow from the members in
// the proportions of a real federation office; the figures are what the generator aims at
// (archived members lease nothing, so the counts land near them, not on them).
struct SynthSize {
    QString name;
    int clubs = 0;
    int members = 0;
    int plots = 0;
    int meters = 0;
    int readings = 0;
};

// "small": 3 clubs, 100 members (for tests); "federation": 250 clubs, 25,000 members,
// 22,000 plots, 40,000 meters, 120,000 readings. Nothing for another name.
std::optional<SynthSize> SizeByName(const QString& name);
QStringList SizeNames();

// A size of `clubs` clubs and `members` members with the federation's proportions.
SynthSize ProportionalSize(int clubs, int members);

} // namespace qel::synth
