// The clubs' members: current and archived ones, partners (some of them members themselves),
// direct debit with mandates and payment by transfer. Each club's members are numbered from 1
// on as the member form draws numbers (one above the club's highest, marked as drawn), here
// counted along instead of looked up per member, which would make a club of 100,000 members
// take hours; the database's unique index on drawn numbers guards them all the same.

#include "synth/SynthNames.h"
#include "synth/SynthRun.h"

#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"

#include <algorithm>

namespace qel::synth {

namespace {

struct Person {
    bool female = false;
    QString anrede, name, vorname;
    QDate born;
};

// An empty surname means one is drawn from the pool. The first name is drawn from the pool that
// matches the drawn sex.
Person person(SynthRandom& random, const QString& surname = {})
{
    Person p;
    p.female = random.chance(50);
    p.anrede = p.female ? QStringLiteral("Frau") : QStringLiteral("Herr");
    p.name = surname.isEmpty() ? Surnames().pick(random) : surname;
    p.vorname = (p.female ? FemaleFirstNames() : MaleFirstNames()).pick(random);
    p.born = random.dateBetween(QDate(1932, 1, 1), QDate(2001, 12, 31));
    return p;
}

// The partner of `p`: the other salutation, mostly the same surname.
Person partnerOf(SynthRandom& random, const Person& p)
{
    // person() still draws its own sex, first name and birth date here. They are then overwritten,
    // so the stream advances by those draws too. The partner gets the opposite sex and is born
    // within 3000 days of p.
    Person partner = person(random, random.chance(80) ? p.name : QString());
    partner.female = !p.female;
    partner.anrede = partner.female ? QStringLiteral("Frau") : QStringLiteral("Herr");
    partner.vorname = (partner.female ? FemaleFirstNames() : MaleFirstNames()).pick(random);
    partner.born = p.born.addDays(random.between(-3000, 3000));
    return partner;
}

} // namespace

// Goes through run.clubs in order, writing members until each club's share from GenerateClubs is
// used up. Every written row is recorded in run.members with the club's index.
void GenerateMembers(SynthRun& run, db::Transaction& transaction)
{
    const QString step = QStringLiteral("Mitglieder");
    SynthRandom random = run.random.stream(3);
    db::Statement insert(
        transaction,
        QStringLiteral("insert into T_MITGL (ID_MG, ID_VE, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT, TEL_P, TEL_FUNK, "
                       "EMAIL, GEBDATUM, STATUS, ARCHIVSATZ, AUSTRITT, AUSTRITTSGRUND, AUFNANTRAG, EINTRITT, "
                       "PACHTVERTRAG, SATZUNGERHALTEN, ZAHLART, ZAHLUNGSMODUS, SEPA_DATUM, KTO_INHABER, BANK, BLZ, KTO, "
                       "BIC, IBAN, HAFTPFLICHTV, UNFALLV, RECHTSSCHUTZV, VERHEIRATET, P_ANREDE, P_NAME, P_VORNAME, "
                       "P_GEBDATUM, P_EMAIL, H_DATUM, P_MITPACHT, PID_MG, BEMERKUNG, MNR, MNR_AUTO, MANDATS_REF) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'J',?)"));
    const QDate lastDay(run.options.year, 12, 31);
    const int total = run.options.size.members;
    int done = 0;

    for (int c = 0; c < int(run.clubs.size()); ++c) {
        const SynthClub& club = run.clubs[size_t(c)];
        int left = club.members;
        // Restarts for each club and is pre-incremented at the insert, so each club's first member
        // gets number 1.
        qint64 mnr = 0;
        while (left > 0) {
            // Now and then two partners who are both members (linked to each other).
            const bool pair = left >= 2 && random.chance(6);
            const Person first = person(random);
            const Person second = pair ? partnerOf(random, first) : Person();
            const qint64 firstId = run.nextKey(transaction, QStringLiteral("MG"));
            // For a single member this is 0 and is never written, because PID_MG stays null then.
            const qint64 secondId = pair ? run.nextKey(transaction, QStringLiteral("MG")) : 0;
            // Both partners of a pair share this town and the street below.
            const SynthPlace& place = random.chance(80) ? club.place : run.place(random);
            const QString street = QStringLiteral("%1 %2").arg(Streets().pick(random)).arg(random.between(1, 140))
                + (random.chance(10) ? QStringLiteral("a") : QString());

            for (int k = 0; k < (pair ? 2 : 1); ++k) {
                const Person& p = k == 0 ? first : second;
                const qint64 id = k == 0 ? firstId : secondId;
                // Archived members left some years ago; a pair stays current.
                const bool archived = !pair && random.chance(10);
                // Archived members joined early enough to have left before the last year.
                // Nobody joins before coming of age.
                const QDate joined = random.dateBetween(
                    std::max(QDate(1975, 1, 1), p.born.addYears(18)),
                    archived ? QDate(run.options.year - 3, 6, 30) : QDate(run.options.year, 6, 30));
                // The leaving date is at least 200 days after joining and at most December 31 of
                // the year before options.year.
                const QDate left_ = archived ? random.dateBetween(joined.addDays(200), lastDay.addYears(-1)) : QDate();
                const bool directDebit = !archived && random.chance(55);
                const bool married = pair || random.chance(40);
                // In a pair each member names the other. Single members still draw a partner,
                // which consumes the stream, even when they are not married.
                const Person partner = pair ? (k == 0 ? second : first) : partnerOf(random, p);
                QString status = QStringLiteral("A");
                // Draws under 10 give "P", draws from 10 to 12 give "E", and all others keep "A".
                const int s = random.below(100);
                if (s < 10)
                    status = QStringLiteral("P");
                else if (s < 13)
                    status = QStringLiteral("E");

                SynthAccount account;
                // Direct debit members always get an account. About one in five of the others gets
                // one as well.
                if (directDebit || random.chance(20))
                    account = run.banks->account(random);
                // The id at the end keeps addresses apart for people with the same names.
                const QString mail = random.chance(60)
                    ? QStringLiteral("%1.%2%3@example.org").arg(MailPart(p.vorname), MailPart(p.name)).arg(id)
                    : QString();
                // Empty strings are written as null rather than as empty text.
                const auto text = [](const QString& s) { return s.isEmpty() ? Value() : Value(s); };
                // The values follow the column list, and MNR_AUTO is fixed to 'J' in the SQL. The
                // mandate reference uses the number just drawn, so member 7 of club "101" gets
                // "101-7".
                insert.execute(
                    {id, club.id, p.anrede, p.name, p.vorname, street, place.plz, place.ort,
                     random.chance(70) ? Value(QStringLiteral("0%1 %2").arg(random.between(30, 399)).arg(random.between(100000, 999999))) : Value(),
                     random.chance(50) ? Value(QStringLiteral("01%1 %2").arg(random.between(51, 79)).arg(random.between(1000000, 9999999))) : Value(),
                     text(mail), p.born, status, archived ? "J" : "N", archived ? Value(left_) : Value(),
                     archived ? Value(LeaveReasons().pick(random)) : Value(), joined.addDays(-random.between(10, 90)),
                     joined, joined, joined,
                     directDebit ? QStringLiteral("Lastschrift")
                                 : (random.chance(5) ? QStringLiteral("Barzahlung") : QStringLiteral("Überweisung")),
                     directDebit && random.chance(15) ? "H" : "J",
                     directDebit ? Value(random.dateBetween(joined, lastDay.addYears(-1).addDays(1))) : Value(),
                     account.iban.isEmpty() ? Value() : Value(QStringLiteral("%1 %2").arg(p.vorname, p.name).left(70)),
                     text(account.bank), text(account.blz), text(account.kto), text(account.bic), text(account.iban),
                     random.chance(90) ? "J" : "N", random.chance(70) ? "J" : "N", random.chance(20) ? "J" : "N",
                     married ? "J" : "N", married ? Value(partner.anrede) : Value(),
                     married ? Value(partner.name) : Value(), married ? Value(partner.vorname) : Value(),
                     married ? Value(partner.born) : Value(), Value(),
                     married ? Value(random.dateBetween(std::max(p.born, partner.born).addYears(18), lastDay.addYears(-1)))
                             : Value(),
                     married && random.chance(30) ? "J" : "N", pair ? Value(k == 0 ? secondId : firstId) : Value(),
                     random.chance(10) ? Value(Remarks().pick(random)) : Value(), ++mnr,
                     directDebit ? Value(QStringLiteral("%1-%2").arg(club.vnr).arg(mnr)) : Value()});
                run.counts.directDebitMembers += directDebit ? 1 : 0;
                run.members.push_back({id, c, archived, joined, left_});
                run.counts.archivedMembers += archived ? 1 : 0;
                // Both members of a pair add one, so each pair counts 2 towards partners.
                run.counts.partners += pair ? 1 : 0;
                --left;
                ++done;
                run.progress(step, done, total);
            }
        }
    }
    // The number of rows written, which equals the sum of the clubs' shares.
    run.counts.members = done;
}

} // namespace qel::synth
