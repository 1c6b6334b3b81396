#pragma once

#include "synth/SynthRandom.h"

#include <QString>

namespace qel::synth {

// The word lists the generator draws German names, streets and places of clubs from: with
// umlauts and ß, short and long names, double names.
struct NamePool {
    const char* const* items;
    int count;
    QString pick(SynthRandom& random) const { return QString::fromUtf8(items[random.below(count)]); }
    QString at(int index) const { return QString::fromUtf8(items[index % count]); }
};

NamePool Surnames();
NamePool FemaleFirstNames();
NamePool MaleFirstNames();
NamePool Streets();
NamePool ClubNames();
NamePool Areas();          // parts of a garden site ("Nord", "Am Teich")
NamePool Lessors();        // who leases land to clubs
NamePool Districts();      // cadastral districts
NamePool LeaveReasons();   // why a member left
NamePool Remarks();        // remarks on members

// A name as an e-mail address may carry it: umlauts and ß spelt out, other letters dropped.
QString MailPart(const QString& name);

} // namespace qel::synth
