// The federation, its clubs, the lessors and the clubs' land parcels.

#include "synth/SynthNames.h"
#include "synth/SynthRun.h"

#include "foundation/core/Error.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

namespace qel::synth {

namespace {

// Numerals cover 0 to 10 and anything outside that range falls back to plain digits. The callers
// here pass round + 1, which is at least 2, so the third pass over a name pool gives the suffix
// "III".
QString roman(int n)
{
    static const char* const numerals[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    return n >= 0 && n <= 10 ? QString::fromLatin1(numerals[n]) : QString::number(n);
}

// The number is a leading 0 plus an area part drawn from 30 to 399, then a space and a subscriber
// part drawn from 100000 to 9999999, so the subscriber part has six or seven digits.
QString phone(SynthRandom& random)
{
    return QStringLiteral("0%1 %2").arg(random.between(30, 399)).arg(random.between(100000, 9999999));
}

// Appends every usable postal code and town to run.places. run.place() later draws addresses from
// that list.
void loadPlaces(SynthRun& run, db::Transaction& transaction)
{
    db::Statement select(transaction, QStringLiteral("select PLZ, ORT from T_ORTE order by PLZ, ORT"));
    db::ResultSet rows = select.open();
    while (rows.next()) {
        const QString plz = rows.value(0).toString().trimmed();
        // Codes that are not five characters after trimming are skipped. Skipped rows also do not
        // count towards the emptiness check below.
        if (plz.size() == 5)
            run.places.push_back({plz, rows.value(1).toString().trimmed()});
    }
    // The check runs after filtering, so a table holding only malformed codes fails here too,
    // before any row is written.
    if (run.places.empty())
        throw Error(QStringLiteral("Die Ortstabelle ist leer; es können keine Anschriften erzeugt werden."));
}

} // namespace

// Runs before GenerateClubs, because it fills run.places and builds run.banks, and both are used
// by the clubs and members. The order inside matters as well: places and banks are loaded first,
// the database is refused if it already has clubs, then the federation row is written, then the
// districts.
void GenerateFederationData(SynthRun& run, db::Transaction& transaction)
{
    run.progress(QStringLiteral("Verband"), 0, 1);
    loadPlaces(run, transaction);
    // GenerateClubs and GenerateMembers dereference run.banks without a check, so it has to exist
    // before they run.
    run.banks = std::make_unique<SynthBanks>(transaction);
    {
        // Any existing club stops the whole generation by throwing, before the federation row or
        // any district is touched.
        db::Statement clubs(transaction, QStringLiteral("select count(*) from T_VEREINE"));
        db::ResultSet rows = clubs.open();
        if (rows.next() && rows.value(0).toInt64() > 0)
            throw Error(QStringLiteral("Die Datenbank enthält schon Vereine; der Musterverband wird nur in eine "
                                       "leere Datenbank geschrieben."));
    }
    // Each generator uses its own numbered stream: 1 here, 2 for clubs, 3 for members and 7 for
    // insurance.
    SynthRandom random = run.random.stream(1);
    const SynthPlace& place = run.place(random);
    const SynthAccount account = run.banks->account(random);
    // The order of these values must match both column lists below. The insert ends with ID_VB as
    // a literal, so one Params serves both statements. The bank fields follow BLZ1, KTO1, BIC1 in
    // that order.
    const db::Params values{QStringLiteral("Landesverband"),
                        QStringLiteral("Landesverband der Gartenfreunde %1 e.V.").arg(place.ort),
                        QStringLiteral("Geschäftsstelle"),
                        QStringLiteral("%1 %2").arg(Streets().pick(random)).arg(random.between(1, 120)), place.plz,
                        place.ort, QStringLiteral("www.gartenfreunde-beispiel.de"),
                        QStringLiteral("2%1/140/%2").arg(random.between(10, 99)).arg(random.between(10000, 99999)),
                        QStringLiteral("Finanzamt %1").arg(place.ort), QStringLiteral("N"), account.bank, account.blz,
                        account.kto, account.bic, account.iban, CreditorId(random), QStringLiteral("LV-01"),
                        QStringLiteral("Erika Mustermann")};
    // The program itself makes the federation's row 1 when it first opens a database; the
    // generator fills that row (or makes it).
    db::Statement update(transaction,
                         QStringLiteral("update T_VERBAND set VERBAND=?, NAME=?, ZUSATZ=?, STRASSE=?, PLZ=?, ORT=?, "
                                        "INET=?, STEUERNR=?, FINANZAMT=?, STPFLICHT=?, BANK1=?, BLZ1=?, KTO1=?, BIC1=?, "
                                        "IBAN1=?, GLAEUBIGER_ID=?, VBNR=?, ANSPRECHPARTNER=? where ID_VB=1"));
    // The update runs first. Zero affected rows means row 1 does not exist yet, so it is inserted
    // with ID 1.
    update.execute(values);
    if (update.rowsAffected() == 0) {
        db::Statement insert(transaction,
                             QStringLiteral("insert into T_VERBAND (VERBAND, NAME, ZUSATZ, STRASSE, PLZ, ORT, INET, "
                                            "STEUERNR, FINANZAMT, STPFLICHT, BANK1, BLZ1, KTO1, BIC1, IBAN1, "
                                            "GLAEUBIGER_ID, VBNR, ANSPRECHPARTNER, ID_VB) "
                                            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"));
        insert.execute(values);
    }

    // The cadastral districts the parcels lie in, with their land values and tax rates per year.
    db::Statement district(transaction, QStringLiteral("update or insert into T_GEMARKUNG (GEMARKUNG) values (?) "
                                                       "matching (GEMARKUNG)"));
    db::Statement rates(transaction,
                        QStringLiteral("update or insert into T_GEMARKUNG_SATZ (GEMARKUNG, JAHR, BODENWERT, HEBESATZ_A, "
                                       "HEBESATZ_B) values (?, ?, ?, ?, ?) matching (GEMARKUNG, JAHR)"));
    // Each district is written once. With "update or insert … matching", running this again
    // overwrites the existing district and year rows instead of duplicating them.
    const NamePool districts = Districts();
    for (int d = 0; d < districts.count; ++d) {
        district.execute({districts.at(d)});
        // The land value and both rates are drawn once per district and repeated unchanged for
        // every year from firstYear() to options.year.
        const int landValue = random.between(8, 60);
        const int rateA = random.between(280, 400);
        const int rateB = random.between(400, 650);
        for (int year = run.firstYear(); year <= run.options.year; ++year)
            rates.execute({districts.at(d), year, Money::fromInt(landValue), Money::fromInt(rateA),
                           Money::fromInt(rateB)});
    }
    // Progress goes from 0 of 1 to 1 of 1 only at the end, so the step shows as done only after
    // the districts are written.
    run.progress(QStringLiteral("Verband"), 1, 1);
}

// Writes the lessors first, because every parcel picks one of them from run.lessors. Then it
// splits the members over the clubs and inserts each club with its parcels. Finally it fills
// run.clubs for the later generators.
void GenerateClubs(SynthRun& run, db::Transaction& transaction)
{
    const QString step = QStringLiteral("Vereine");
    const int clubCount = run.options.size.clubs;
    SynthRandom random = run.random.stream(2);

    // Lessors: one for about every five clubs, at least two.
    db::Statement lessor(transaction,
                         QStringLiteral("insert into T_VERPACHT (ID_VP, VPNR, NAME, ZUSATZ, STRASSE, PLZ, ORT, TEL, "
                                        "EMAIL, ZAHLTERMIN1, ZAHLTERMIN2, VERWENDUNG, BANK, BLZ, KTO, BIC, IBAN) "
                                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // For example, 23 clubs give 23 / 5 = 4 lessors, while 7 clubs give 1, which is raised to 2.
    const int lessorCount = std::max(2, clubCount / 5);
    const NamePool lessorNames = Lessors();
    for (int i = 0; i < lessorCount; ++i) {
        const qint64 id = run.nextKey(transaction, QStringLiteral("VP"));
        const SynthPlace& place = run.place(random);
        const SynthAccount account = run.banks->account(random);
        // round counts how many times the name pool has been used up. From the second pass on, the
        // lessor's town is appended in parentheses to tell repeated names apart.
        const int round = i / lessorNames.count;
        const QString name = lessorNames.at(i) + (round > 0 ? QStringLiteral(" (%1)").arg(place.ort) : QString());
        lessor.execute({id, QString::number(i + 1), name.left(60), QStringLiteral("Pachtverwaltung"),
                        QStringLiteral("%1 %2").arg(Streets().pick(random)).arg(random.between(1, 80)), place.plz,
                        place.ort, phone(random), QStringLiteral("pacht%1@example.org").arg(i + 1),
                        QStringLiteral("01.04."), QStringLiteral("01.10."),
                        QStringLiteral("Pacht Kleingartenanlagen"), account.bank, account.blz, account.kto, account.bic,
                        account.iban});
        // The key is pushed only after the insert succeeds, so run.lessors holds only written
        // lessors.
        run.lessors.push_back(id);
    }
    run.counts.lessors = lessorCount;

    // The members and plots of each club: about the average, some clubs bigger, some smaller,
    // every club at least one member; the totals stay as asked.
    const int members = run.options.size.members;
    const int plots = run.options.size.plots;
    // Every club starts with the floor share, and the first members % clubCount clubs get one
    // more. For example, 103 members over 10 clubs give 10 each, and clubs 0 to 2 get 11.
    std::vector<int> memberShare(size_t(clubCount), members / clubCount);
    for (int i = 0; i < members % clubCount; ++i)
        ++memberShare[size_t(i)];
    // Clubs are handled in pairs (0,1), (2,3) and so on. Each shift moves members from the second
    // club of a pair to the first, so the total is unchanged. With an odd count, the last club
    // keeps its share. The max(1, …) keeps the bound positive when the second share is 0 or 1.
    for (int i = 0; !run.options.evenClubs && i + 1 < clubCount; i += 2) {
        const int shift = random.below(std::max(1, memberShare[size_t(i + 1)] / 2));
        memberShare[size_t(i)] += shift;
        memberShare[size_t(i + 1)] -= shift;
    }

    db::Statement club(transaction,
                       QStringLiteral("insert into T_VEREINE (ID_VE, VNR, VEREIN, NAME, ZUSATZ, STANDORT, KL, STRASSE, "
                                      "PLZ, ORT, TEL1, EMAIL, INET, GEGRUENDET, VREGISTER, REGNR, REGDATUM, BANK, BLZ, "
                                      "BIC, KTO, IBAN, GLAEUBIGER_ID, SEPA_DATUM, ZAHLART, ZAHLUNGSMODUS, STEUERNR, "
                                      "FINANZAMT, STPFLICHT, WAHLPERIODE, PREFIX_RE, MITFIBU) "
                                      "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    db::Statement parcel(transaction,
                         QStringLiteral("insert into T_FLURST (ID_FL, ID_VE, ID_VP, GEMARKUNG, FLURSTUECK, GRUNDBUCHNR, "
                                        "FLAECHE, EPACHT, PACHTDATUM, GSBPFLICHTIG, ZAHLTERMIN1, VZWECK) "
                                        "values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    db::Statement parcelLease(transaction,
                              QStringLiteral("insert into T_FLURST_PACHT (ID_FL, BEGINN, FLAECHE, EPACHT, BEMERKUNG) "
                                             "values (?,?,?,?,?)"));
    const NamePool clubNames = ClubNames();
    int plotsGiven = 0;
    int membersGiven = 0;
    for (int i = 0; i < clubCount; ++i) {
        SynthClub info;
        info.id = run.nextKey(transaction, QStringLiteral("VE"));
        info.vnr = QString::number(101 + i);
        info.place = run.place(random);
        info.members = memberShare[size_t(i)];
        membersGiven += info.members;
        // Plots in the federation's proportion to the members, the rounding kept overall.
        info.plots = int(qint64(membersGiven) * plots / members) - plotsGiven;
        plotsGiven += info.plots;

        const int round = i / clubNames.count;
        // Club names repeat with a numeral once the pool is used up. On the second pass, "X"
        // becomes "X II".
        const QString base = clubNames.at(i) + (round > 0 ? u' ' + roman(round + 1) : QString());
        const SynthAccount account = run.banks->account(random);
        const QDate founded = random.dateBetween(QDate(1900, 1, 1), QDate(1995, 12, 31));
        // The values follow the column list. Note that here BLZ, BIC and KTO come in that order,
        // unlike the federation's columns. The register date is 30 to 400 days after founding. The
        // SEPA date falls one to eight years before firstYear(). The prefix is i modulo 1000,
        // zero-padded to three digits, so club 7 gets "V007".
        club.execute({info.id, info.vnr, QStringLiteral("KGV %1").arg(base),
                      QStringLiteral("Kleingärtnerverein „%1“ e.V.").arg(base),
                      random.chance(30) ? Value(QStringLiteral("Mitglied im Landesverband")) : Value(),
                      QStringLiteral("Kleingartenanlage %1, %2").arg(base, info.place.ort), QStringLiteral("P"),
                      QStringLiteral("%1 %2").arg(Streets().pick(random)).arg(random.between(1, 150)), info.place.plz,
                      info.place.ort, phone(random), QStringLiteral("vorstand@kgv-%1.example.org").arg(info.vnr),
                      QStringLiteral("www.kgv-%1.example.org").arg(info.vnr), founded,
                      QStringLiteral("Amtsgericht %1").arg(info.place.ort),
                      QStringLiteral("VR %1").arg(random.between(100, 9999)), founded.addDays(random.between(30, 400)),
                      account.bank, account.blz, account.bic, account.kto, account.iban, CreditorId(random),
                      QDate(run.firstYear() - random.between(1, 8), 1, 1).addDays(random.below(360)),
                      QStringLiteral("Lastschrift"), QStringLiteral("J"),
                      QStringLiteral("2%1/140/%2").arg(random.between(10, 99)).arg(random.between(10000, 99999)),
                      QStringLiteral("Finanzamt %1").arg(info.place.ort), QStringLiteral("N"), 4,
                      QStringLiteral("V%1").arg(i % 1000, 3, 10, QLatin1Char('0')), QStringLiteral("N")});

        // One land parcel for every forty plots or so, each from one of the lessors.
        const int parcels = 1 + info.plots / 40;
        // For example, 95 plots give 1 + 2 = 3 parcels. A club with 0 plots still gets one parcel.
        for (int p = 0; p < parcels; ++p) {
            const qint64 idFl = run.nextKey(transaction, QStringLiteral("FLST"));
            // The lessor is drawn from run.lessors, which the loop above filled with at least two
            // keys.
            const qint64 idVp = run.lessors[size_t(random.below(int(run.lessors.size())))];
            // For example, 95 plots over 3 parcels give 31 + 1 = 32, and 32 × 400 = 12800. The + 1
            // keeps the area positive when plots / parcels is 0.
            const Money area = Money::fromInt(qint64(info.plots / parcels + 1) * random.between(380, 460));
            const Money price = centsBetween(random, 8, 45);
            // The lease starts on January 1 of a year from 1991 up to the year before firstYear().
            // The same date opens the parcel's lease history below.
            const QDate since = QDate(random.between(1991, run.firstYear() - 1), 1, 1);
            parcel.execute({idFl, info.id, idVp, Districts().pick(random),
                            QStringLiteral("%1/%2").arg(random.between(10, 999)).arg(random.between(1, 30)),
                            QString::number(random.between(1000, 99999)), area, price, since,
                            random.chance(20) ? "J" : "N", QStringLiteral("01.04."),
                            QStringLiteral("Pacht Flurstück KGV %1").arg(base).left(140)});
            // The first history row repeats the parcel's start date, area and price, so the parcel
            // and its lease history agree.
            parcelLease.execute({idFl, since, area, price, QStringLiteral("Pachtvertrag")});
            // The two vectors run in parallel: parcels[k] is leased from parcelLessors[k].
            info.parcels.push_back(idFl);
            info.parcelLessors.push_back(idVp);
            ++run.counts.parcels;
        }
        // The club is recorded only after all its parcels exist, so later generators see complete
        // parcel lists.
        run.clubs.push_back(info);
        run.progress(step, i + 1, clubCount);
    }
    // clubs is set once at the end, while parcels was counted up per parcel inside the loop.
    run.counts.clubs = clubCount;
}

} // namespace qel::synth
