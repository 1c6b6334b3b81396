#pragma once

#include <QDate>
#include <QtGlobal>

#include <iterator>

namespace qel::synth {

// The generator's source of chance: the same seed gives the same sequence on every machine
// and with every standard library (no std:: distribution, whose results differ between them).
class SynthRandom {
public:
    explicit SynthRandom(quint64 seed) : m_state(seed) {}
    // A stream of its own for one part of the data, so that a change in one part does not
    // shift the values of the others.
    SynthRandom stream(quint64 salt) const { return SynthRandom(m_state ^ (salt * 0x9E3779B97F4A7C15ULL)); }

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; 0 when n is not above 0.
    int below(int n) { return n > 0 ? int(next() % quint64(n)) : 0; }
    // lo .. hi, both included; lo when hi is not above it.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // A day from `from` to `to`, both included; `from` when `to` is not later.
    QDate dateBetween(const QDate& from, const QDate& to)
    {
        return to > from ? from.addDays(below(int(from.daysTo(to)) + 1)) : from;
    }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[below(int(N))];
    }

private:
    quint64 m_state;
};

} // namespace qel::synth
