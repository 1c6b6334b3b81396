#pragma once

#include "billing/charges/ChargeContext.h"
#include "billing/charges/ChargeDataSource.h"
#include "billing/charges/ChargeWriter.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "foundation/db/StatementOnUse.h"

namespace qel::charges {

// What a run reads once per club and year and keeps for all its members: settings, prices
// presets, club-wide sums, insurance premiums, district rates, open amounts.
struct ChargeRunCache {
    QHash<QPair<int, int>, std::optional<ClubBillingSettings>> settings;
    QHash<QPair<int, int>, ClubFacts> facts;
    struct Preset { QString text; QString da; };
    QHash<QPair<int, int>, QHash<int, Preset>> presets;            // (club, year) → cost type
    struct CostType { QString typ; QString berechnungsart; QString unit; };
    std::optional<QHash<int, CostType>> costTypes;                  // the members' cost types
    QHash<QPair<QString, int>, DistrictRates> rates;                // (district, year)
    QHash<QPair<int, int>, QHash<int, InsurancePremiums>> premiums; // (club, year) → plot
    QHash<QPair<int, int>, QHash<int, SimplePremium>> simple;       // (club, year) → plot
    QHash<QPair<int, int>, QHash<int, Money>> openAmounts;          // (club, year) → member
    // Statements prepared once per run and moved to each member's transaction.
    db::StatementCache statements;
    // The date the run's rows carry.
    QDate today = QDate::currentDate();
    // The currency setting (ACTCURR) the computed property tax of the club's plots follows.
    QString currency = QStringLiteral("EUR");
};

// The data source of a run over the main database: every read is a bound statement in the
// member's transaction; club-wide values are read once into the run's cache.
class FirebirdChargeDataSource : public ChargeDataSource {
public:
    FirebirdChargeDataSource(db::Transaction& transaction, ChargeRunCache& cache);
    ~FirebirdChargeDataSource() override;

    // The member's stored charge rows the computation's price and print-flag lookups use (at
    // least those of the years computed); read by the caller once per member.
    void setMemberRows(int idMg, std::vector<ChargeRow> rows);
    // Reads the member's data with a lock on the member's row: one seat at a time computes a
    // member, so that another seat's run meets the lock and reports the member instead of
    // adding the same rows a second time.
    void lockMember(int idMg);

    std::optional<ClubBillingSettings> clubSettings(int idVe, int year) override;
    MemberFacts member(int idMg) override;
    std::vector<PlotFacts> plots(int idMg, int year) override;
    std::optional<Money> memberPrice(int idMg, int ka, int year) override;
    QString memberDa(int idMg, int ka, int year) override;
    QString presetDa(int idVe, int ka, int year) override;
    QString presetText(int idVe, int ka, int year) override;
    QString costTypeUnit(int ka) override;
    int newspaperCount(int idVe, int year, int idMg) override;
    Money openAmount(int idVe, int year, int idMg) override;
    ClubFacts clubFacts(int idVe, int year, const ClubBillingSettings& settings) override;
    DistrictRates districtRates(const QString& gemarkung, int year) override;
    InsurancePremiums insurancePremiums(int idVe, int year, int idPz) override;
    SimplePremium simplePremium(int idVe, int year, int idPz) override;
    WorkHours workHours(int idMg, const QDate& from, const QDate& to, int year) override;

private:
    const ChargeRunCache::Preset* preset(int idVe, int ka, int year);
    MemberFacts member(int idMg, const QString& lock);

    db::Transaction& m_t;
    ChargeRunCache& m_cache;
    int m_rowsOf = 0;
    std::vector<ChargeRow> m_rows;
    std::optional<MemberFacts> m_member;
    std::map<std::pair<int, int>, std::vector<PlotFacts>> m_plots;
};

// What a new row of a key takes over from the member's first row of the year and cost type
// (P_SET_MG_SOLL's sample), and the stored total, which decides what DelOffeneSollParz removes.
struct StoredChargeColumns {
    Money gbetrag;
    Value konto;
    Value gruppe;
    Value nkst;
    Value status;
    Value typ;            // as stored, not completed from the cost type
    Value berechnungsart; // as stored
};

// Stores the charges in the member's transaction by the rules of P_SET_MG_SOLL: the open row
// of the key (member, year, cost type, plot, and for consumption the meter) takes the values;
// without one a row is added with the account, group, decimals, status and kinds of the
// member's first row of the year and cost type; an invoiced key is left alone.
//
// The member's rows are known from those read after the member was locked (setMemberRows),
// kept up to date with what this store writes and deletes: the open row of a key is updated by
// its key, on condition that it is still open, and a new key is inserted, both without the
// procedure's lookups. A year whose rows were not read, a row another seat invoiced or deleted
// since, and from then on the rows of that year and cost type, go through the procedure. A
// delete of a plot's open rows that would find none of the rows known is not sent.
//
// A consumption row (8300, 8320, 9300, 9320) whose key is invoiced is left out too; when its
// quantity differs from the invoiced one (a reading entered after the invoice) the store says
// so through the notice sink, since nobody bills the difference otherwise.
class FirebirdChargeStore : public ChargeStore {
public:
    FirebirdChargeStore(db::Transaction& transaction, ChargeRunCache& cache);
    ~FirebirdChargeStore() override;

    // Receives the German notice of each consumption row left out with a quantity other than
    // the invoiced one; unset: the notices are not composed.
    void setNoticeSink(std::function<void(const QString&)> sink) { m_notice = std::move(sink); }

    // The member's stored rows (all rows of each year they hold) and, in the same order, their
    // stored columns (without them a new key goes through the procedure).
    void setMemberRows(const std::vector<ChargeRow>& rows, const std::vector<StoredChargeColumns>& stored = {});

    void store(const ChargeRecord& record, const QString& signature) override;
    void deleteOpenPlotCharges(int idMg, int jahr, int ka, int idPz) override;

private:
    // Year, cost type, plot, meter (consumption only, trailing blanks off).
    using Key = std::tuple<int, int, int, QString>;
    static Key keyOf(int jahr, int ka, int idPz, const QString& znummer);

    // A row of the member as stored now.
    struct Known {
        int idSoll = 0;
        Key key;
        bool open = true;
        Money bmenge;
        QString renr;
        std::optional<StoredChargeColumns> columns; // unknown: a new key of its kind goes through the procedure
    };
    void storeByProcedure(const ChargeRecord& record, const QString& signature);
    // The invoiced rows of one key: their quantities summed, their invoice numbers once each.
    struct InvoicedRows {
        Money quantity;
        QStringList invoices;
        void add(const QString& renr, Money bmenge)
        {
            quantity += bmenge;
            if (!invoices.contains(renr))
                invoices << renr;
        }
    };
    // A consumption row left out beside the key's invoiced rows.
    void noteLeftOut(const ChargeRecord& record, const InvoicedRows& invoiced);

    db::Transaction& m_t;
    ChargeRunCache& m_cache;
    int m_idMg = 0;
    std::vector<Known> m_rows;           // in key order
    std::set<int> m_years;               // years whose rows are all known
    std::set<std::pair<int, int>> m_byProcedure; // (year, cost type) left to the procedure
    std::function<void(const QString&)> m_notice;
};

// The member's rows as the computation reads them (T_MG_SOLL with the cost type's kind), read
// by a select whose condition ("where ...") and parameters the caller gives, in key order.
// The attachment is read for open rows only, and only where it has a locked part ("***"). With `stored` given it receives each row's stored
// columns, in the same order.
std::vector<ChargeRow> ReadChargeRows(ChargeRunCache& cache, db::Transaction& transaction, const QString& where,
                                     const db::Params& params, std::vector<StoredChargeColumns>* stored = nullptr);

} // namespace qel::charges
