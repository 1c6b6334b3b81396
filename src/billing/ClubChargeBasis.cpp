/*
 * Maps each club's reported billing basis (T_VE_ABR_BASIS) onto its charge rows of a year, and
 * offers the queries and checks used to edit that basis. ApplyClubBasis first has the database add
 * the club's standard rows. It then reads the basis row once and, for each charge row whose cost
 * type was chosen, looks up that cost type's basis columns in a fixed table and passes quantity
 * and unit price to two stored procedures. Two cost types are reworked before writing: 2300 folds
 * a per-plot price into one amount, and 5000 takes area and price from the land parcel named in
 * DETAIL. Only the two list readers open their own read unit; every other function works in the
 * caller's transaction.
 */
#include "billing/ClubChargeBasis.h"

#include "foundation/app/UnitOfWork.h"
#include "foundation/core/Error.h"
#include "foundation/core/Money.h"
#include "foundation/db/Database.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <map>

namespace qel {

namespace {

// The basis columns of each cost type: quantity (empty: 1) and unit price.
struct BasisColumns {
    const char* quantity;
    const char* price;
};
// The table is built once, on the first call, and is only read after that; in ApplyClubBasis, cost
// types without an entry keep default quantity and price.
const std::map<int, BasisColumns>& basisColumns()
{
    static const std::map<int, BasisColumns> columns = {
        {1000, {"ANZAKTIV", "VB_BEITRAG_AKTIV"}},
        {1100, {"ANZPASSIV", "VB_BEITRAG_PASSIV"}},
        {1200, {"ANZEHRE", "VB_BEITRAG_EHRE"}},
        {2000, {"ANZ_MG_UNFALL", "PREIS_MG_UNFALL"}},
        {2010, {"ANZ_VE_KOLLUNFALL", "PREIS_VE_KOLLUNFALL"}},
        {2200, {"ANZ_MG_HAFTPFLICHT", "PREIS_MG_HAFTPFLICHT"}},
        {2210, {"ANZ_VE_HAFTPFLICHT", "PREIS_VE_HAFTPFLICHT"}},
        {2300, {"ANZ_VE_RECHTSSCHUTZ", "PREIS_VE_RECHTSSCHUTZ"}},
        {2510, {"ANZ_LAUBENVERS", "BEITRAG_GRUND_LV"}},
        {2520, {"ANZ_HV_GEB_LV", "BEITRAG_HV_GEB_LV"}},
        {2530, {"ANZ_HV_INVENTAR_LV", "BEITRAG_HV_INVENTAR_LV"}},
        {2540, {"ANZ_GLAS_LV", "BEITRAG_GLAS_LV"}},
        {2550, {"ANZ_GEWHAUS_LV", "BEITRAG_GEWHAUS_LV"}},
        {4000, {"", "GSA_GESAMT"}},
        {4100, {"", "GSB_GESAMT"}},
        {6100, {"ANZ_ZEITUNGEN", "PREIS_ZEITUNG"}},
        {7000, {"", "OP_VORJAHR"}},
    };
    return columns;
}

constexpr int KaLegalProtection = 2300;
constexpr int KaLease = 5000;

} // namespace

QList<BasisCostType> BasisCostTypes(db::Database& database)
{
    // Runs the query in a read unit of work and returns the list built inside it; ordering by
    // ID_KA gives the caller a stable order.
    return UnitOfWork::read(database, [](db::Transaction& t) {
        QList<BasisCostType> types;
        db::Statement statement(t, QStringLiteral("select ID_KA, TEXT from T_KOST_ART where BEZUG = 'V' and TYP = 'P' "
                                                  "order by ID_KA"));
        db::ResultSet rows = statement.open();
        while (rows.next())
            types.append({rows.value(0).toInt(), rows.value(1).toString()});
        return types;
    });
}

BoundSelect ClubBasisQuery(int idVe, int year)
{
    return {QStringLiteral("select B.* from T_VE_ABR_BASIS B where B.ID_VE = ? and B.JAHR = ?"), {idVe, year}};
}

BoundSelect AllClubsBasisQuery(int year)
{
    // The left join keeps basis rows whose club row is missing, with null VNR and VEREIN; ordering
    // by B.ID_VE after VNR keeps those rows in a fixed order.
    return {QStringLiteral("select V.VNR, V.VEREIN, B.* from T_VE_ABR_BASIS B left join T_VEREINE V on V.ID_VE = B.ID_VE "
                           "where B.JAHR = ? order by V.VNR, B.ID_VE"),
            {year}};
}

BoundSelect ClubsWithoutBasisQuery(int year)
{
    // The not-exists test against the same year yields exactly the clubs for which HasClubBasis is
    // false that year.
    return {QStringLiteral("select V.ID_VE, V.VNR, V.VEREIN from T_VEREINE V where not exists (select 1 from "
                           "T_VE_ABR_BASIS B where B.ID_VE = V.ID_VE and B.JAHR = ?) order by V.VNR, V.ID_VE"),
            {year}};
}

bool HasClubBasis(db::Transaction& transaction, int idVe, int year)
{
    db::Statement statement(transaction, QStringLiteral("select 1 from T_VE_ABR_BASIS where ID_VE = ? and JAHR = ?"));
    db::ResultSet rows = statement.open({idVe, year});
    // True as soon as one row exists; the row's content is never read.
    return rows.next();
}

void AddClubBasis(db::Transaction& transaction, int idVe, int year)
{
    // Checked before the database is touched, so a missing choice never reaches the insert.
    if (idVe <= 0)
        throw Error(QStringLiteral("Kein Verein gewählt."));
    // The duplicate check and the insert share the transaction; only ID_VE and JAHR are given, so
    // every other column takes the table's defaults.
    if (HasClubBasis(transaction, idVe, year))
        throw Error(QStringLiteral("Für diesen Verein gibt es im Jahr %1 bereits eine Abrechnungsgrundlage.").arg(year));
    db::Statement(transaction, QStringLiteral("insert into T_VE_ABR_BASIS (ID_VE, JAHR) values (?, ?)")).execute({idVe, year});
}

QString NoBasisMessage(const QString& club, int year)
{
    return QStringLiteral("Keine Abrechnungsgrundlage für ") + club + QStringLiteral(" im Jahr ") + QString::number(year);
}

QList<int> AllClubKeys(db::Database& database)
{
    return UnitOfWork::read(database, [](db::Transaction& t) {
        QList<int> clubs;
        db::Statement statement(t, QStringLiteral("select ID_VE from T_VEREINE order by ID_VE"));
        db::ResultSet rows = statement.open();
        while (rows.next())
            clubs << rows.value(0).toInt();
        return clubs;
    });
}

BasisStepResult ApplyClubBasis(db::Transaction& t, int idVe, int year, const QList<int>& costTypes, const BasisStep& step)
{
    if (idVe == 0)
        throw Error(QStringLiteral("Kein Verein gewählt."));
    BasisStepResult result;
    // The procedure runs before the basis check, so a club without a basis still gets its missing
    // standard rows; when a basis exists, those rows are among the ones read below.
    db::Statement(t, QStringLiteral("execute procedure P_SET_VE_STANDARDSOLL(?, ?)")).execute({idVe, year});

    // The club's basis of the year. Without one the club is passed over: setting its rows
    // from nothing would overwrite what was entered with zeros.
    db::Statement basisRead(t, QStringLiteral("select * from T_VE_ABR_BASIS where ID_VE = ? and JAHR = ?"));
    db::ResultSet basisRows = basisRead.open({idVe, year});
    if (!basisRows.next()) {
        db::Statement club(t, QStringLiteral("select VEREIN from T_VEREINE where ID_VE = ?"));
        db::ResultSet name = club.open({idVe});
        // Falls back to "ID_VE <n>" when the club row is missing or its name is blank, e.g. "ID_VE
        // 17".
        const QString text = name.next() ? name.value(0).toString().trimmed() : QString();
        result.skipped = NoBasisMessage(text.isEmpty() ? QStringLiteral("ID_VE %1").arg(idVe) : text, year);
        return result;
    }
    // Reads from the basis row that next() positioned above; an empty column name, or a column the
    // result lacks, yields default Money rather than an error.
    auto basisValue = [&](const char* column) -> Money {
        if (!*column)
            return Money();
        const int index = basisRows.columnIndex(QString::fromLatin1(column));
        return index < 0 ? Money() : basisRows.value(index).toMoney();
    };

    struct ClubRow {
        int idKa;
        QString detail;
    };
    // The rows are collected into a list, and the scope closes their result set, before any
    // procedure call writes to T_VE_SOLL.
    QList<ClubRow> rows;
    {
        db::Statement statement(t, QStringLiteral("select ID_KA, DETAIL from T_VE_SOLL where ID_VE = ? and BEZUG = 'V' "
                                                  "and JAHR = ? order by ID_KA, ID_SOLL"));
        db::ResultSet r = statement.open({idVe, year});
        while (r.next())
            rows.append({r.value(0).toInt(), r.value(1).toString().trimmed()});
    }

    // Both statements are prepared once and executed per row; their last argument is fixed to 'J'.
    db::Statement setQuantity(t, QStringLiteral("execute procedure P_SET_VE_SOLL_BMENGE(?, ?, ?, ?, ?, ?, 'J')"));
    db::Statement setPrice(t, QStringLiteral("execute procedure P_SET_VE_SOLL_EBETRAG(?, ?, ?, ?, ?, ?, 'J')"));
    for (const ClubRow& row : rows) {
        // Rows of cost types that were not chosen keep their values and are not counted in
        // rowsSet.
        if (!costTypes.contains(row.idKa))
            continue;
        Money quantity, price;
        const auto columns = basisColumns().find(row.idKa);
        if (columns != basisColumns().end()) {
            // A cost type with no quantity column counts as quantity 1, so the price column alone
            // gives the amount; e.g. 4000 takes GSA_GESAMT once.
            quantity = *columns->second.quantity ? basisValue(columns->second.quantity) : Money::fromInt(1);
            price = basisValue(columns->second.price);
        }
        if (row.idKa == KaLegalProtection) {
            // Example: 4 × 5 gives a total of 20; with 10 plots and PREIS_PARZ_RECHTSSCHUTZ 2, the
            // row becomes quantity 1 and price 10 × 2 + 20 = 40. A total of 0 or below leaves
            // quantity and price as read.
            const Money total = quantity.times(price);
            if (total > Money()) {
                Money plots;
                db::Statement club(t, QStringLiteral("select coalesce(PARZELLEN, 0) from T_VEREINE where ID_VE = ?"));
                db::ResultSet c = club.open({idVe});
                if (c.next())
                    plots = c.value(0).toMoney();
                quantity = Money::fromInt(1);
                price = plots.times(basisValue("PREIS_PARZ_RECHTSSCHUTZ")) + total;
            }
        } else if (row.idKa == KaLease) {
            bool isKey = false;
            // DETAIL must parse as an integer ID_FL; if no parcel of this club has it, quantity
            // and price keep their defaults, since 5000 has no basis columns.
            const int idFl = row.detail.toInt(&isKey);
            if (isKey) {
                db::Statement parcel(t, QStringLiteral("select coalesce(FLAECHE, 0), coalesce(EPACHT, 0) from T_FLURST "
                                                       "where ID_VE = ? and ID_FL = ?"));
                db::ResultSet p = parcel.open({idVe, idFl});
                if (p.next()) {
                    quantity = p.value(0).toMoney();
                    price = p.value(1).toMoney();
                }
            } else {
                // The message is recorded, and the row is still written below with the values it
                // has.
                result.errors << QStringLiteral("Bei Pachtsumme Flurstücks-ID in Spalte Detail unbekannt!");
            }
        }
        // An empty DETAIL is passed as a null value.
        const Value detail = row.detail.isEmpty() ? Value() : Value(row.detail);
        if (step.quantity)
            setQuantity.execute({idVe, year, step.date, row.idKa, detail, quantity});
        if (step.price)
            setPrice.execute({idVe, year, step.date, row.idKa, detail, price});
        // Counts every chosen row that got this far, whether or not either flag let a procedure
        // run.
        ++result.rowsSet;
    }
    return result;
}

} // namespace qel
