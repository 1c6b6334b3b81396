/*
 * Stands in for both the data source and the store of the charge engine, entirely in memory. Tests
 * fill the public fields. The overrides hand those fields back and ignore most of their key
 * arguments. store and deleteOpenPlotCharges only append to `stored` and `deleted`. A test usually
 * sets the fields, builds a row with row(), and calls compute(). compute creates a ChargeEngine
 * over this object and collects its protocol lines. factsRead and hoursFrom/hoursTo record how
 * clubFacts and workHours were called, so tests can check those calls.
 */
#pragma once

// A data source and a store for the member charge computation held in memory, so that the
// rules can be checked case by case without a database.

#include "billing/charges/ChargeEngine.h"

#include <QMap>

#include <map>
#include <vector>

namespace qel::test {

// Same unchecked parse and dereference as `money`. The text must be a valid amount.
inline Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

struct StoredCharge {
    charges::ChargeRecord record;
    QString signature;
    // Joins txt and htxt and keeps at most the first 80 characters.
    QString text() const { return (record.txt + record.htxt).left(80); }
};

class ChargeFixture : public charges::ChargeDataSource, public charges::ChargeStore {
public:
    int idVe = 1;
    int year = 2024;
    // Engaged by default. Setting it to nullopt makes clubSettings report that the club has no
    // settings.
    std::optional<charges::ClubBillingSettings> settings = charges::ClubBillingSettings{};
    charges::MemberFacts memberFacts;
    std::vector<charges::PlotFacts> plotList;
    QMap<int, Money> prices;          // cost type → member's price without plot
    QMap<int, QString> units;
    int newspapers = 0;
    Money open;
    charges::ClubFacts facts;
    QMap<QString, charges::DistrictRates> rates;
    QMap<int, charges::InsurancePremiums> premiums;
    QMap<int, charges::SimplePremium> simple;
    charges::WorkHours hours;
    QDate hoursFrom, hoursTo;
    // Incremented on each clubFacts call, so tests can see how often the engine read club facts.
    int factsRead = 0;

    std::vector<StoredCharge> stored;
    // One pair of (cost type, plot key) per deleteOpenPlotCharges call, in call order.
    std::vector<std::pair<int, int>> deleted;
    QStringList protocol;

    // Sets the member key to 7, the member status, and the three mode strings before any test
    // field changes.
    ChargeFixture()
    {
        memberFacts.idMg = 7;
        memberFacts.status = QStringLiteral("A");
        settings->modusPachtzins = QStringLiteral("F");
        settings->modusPachtzinsOeff = QStringLiteral("G");
        settings->abrmodusLv = QStringLiteral("D");
    }

    // Copies the fixture's current idVe into the plot. The returned reference points into
    // plotList, and the next push_back can invalidate it.
    charges::PlotFacts& plot(int idPz, const QString& garden, const char* area, const QString& att = {})
    {
        charges::PlotFacts p;
        p.idPz = idPz;
        p.idVe = idVe;
        p.garten = garden;
        p.att = att;
        p.flaeche = m(area);
        plotList.push_back(p);
        return plotList.back();
    }

    charges::ChargeRow row(int ka, const char* quantity = "0", const char* price = "0", const QString& text = {})
    {
        charges::ChargeRow r;
        // The key equals the cost type, so rows for different cost types get different keys. Cost
        // type 5 gets key 5 and the text "Kostenart 5".
        r.idSoll = ka;
        r.idMg = memberFacts.idMg;
        r.idKa = ka;
        r.jahr = year;
        r.typ = QStringLiteral("P");
        r.bmenge = m(quantity);
        r.ebetrag = m(price);
        r.text = text.isEmpty() ? QStringLiteral("Kostenart %1").arg(ka) : text;
        return r;
    }

    // Each call builds a fresh engine. `protocol` is not cleared, so its lines pile up across
    // calls. The fixture is passed twice: as the data source in the constructor and as the store
    // in computeRow.
    charges::RowOutcome compute(const charges::ChargeRow& r, QString currency = QStringLiteral("EUR"))
    {
        charges::ChargeRunOptions options;
        options.protocol = [this](const QString& line) { protocol << line; };
        options.currency = currency;
        charges::ChargeEngine engine(*this, options);
        return engine.computeRow(idVe, r, *this);
    }

    // ChargeDataSource
    std::optional<charges::ClubBillingSettings> clubSettings(int, int) override { return settings; }
    charges::MemberFacts member(int) override { return memberFacts; }
    std::vector<charges::PlotFacts> plots(int, int) override { return plotList; }
    // Returns nullopt when no price is set for the cost type. A price entered as zero is still
    // returned as a value.
    std::optional<Money> memberPrice(int, int ka, int) override
    {
        if (!prices.contains(ka))
            return std::nullopt;
        return prices.value(ka);
    }
    QString memberDa(int, int, int) override { return {}; }
    QString presetDa(int, int, int) override { return QStringLiteral("J"); }
    // A fixed text built from the cost type, such as "Vorgabe 5".
    QString presetText(int, int ka, int) override { return QStringLiteral("Vorgabe %1").arg(ka); }
    // A cost type missing from `units` yields an empty string.
    QString costTypeUnit(int ka) override { return units.value(ka); }
    int newspaperCount(int, int, int) override { return newspapers; }
    Money openAmount(int, int, int) override { return open; }
    charges::ClubFacts clubFacts(int, int, const charges::ClubBillingSettings&) override
    {
        ++factsRead;
        return facts;
    }
    // A garden missing from `rates` yields default-constructed rates. The same holds for premiums
    // and simple premiums by plot key.
    charges::DistrictRates districtRates(const QString& g, int) override { return rates.value(g); }
    charges::InsurancePremiums insurancePremiums(int, int, int idPz) override { return premiums.value(idPz); }
    charges::SimplePremium simplePremium(int, int, int idPz) override { return simple.value(idPz); }
    // Keeps only the last range asked for, then returns the same hours for any range.
    charges::WorkHours workHours(int, const QDate& from, const QDate& to, int) override
    {
        hoursFrom = from;
        hoursTo = to;
        return hours;
    }

    // ChargeStore
    void store(const charges::ChargeRecord& record, const QString& signature) override
    {
        // Keeps the record and its signature together, in call order.
        stored.push_back({record, signature});
    }
    void deleteOpenPlotCharges(int, int, int ka, int idPz) override { deleted.push_back({ka, idPz}); }
};

} // namespace qel::test
