// Writes a synthetic federation into a new database file made from the main template.
//
// Usage: qel_synth_federation [--size small|federation] [--seed N] [--year YYYY] <new database file>
// The template (TEMPLATE.FDB) is taken from beside the program; the file must not exist yet.

#include "synth/FederationGenerator.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace qel;

namespace {

int usage()
{
    std::fprintf(stderr, "Aufruf: qel_synth_federation [--size small|federation] [--seed N] [--year JJJJ] "
                         "<neue Datenbankdatei>\n");
    // Exit code 2 marks a wrong call; the other failures exit with 1.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Arguments without the program name.
    QStringList args = app.arguments().mid(1);
    synth::SynthOptions options;
    // Defaults: the "federation" size and the current year. The seed stays at SynthOptions' own
    // default unless --seed is given.
    options.size = *synth::SizeByName(QStringLiteral("federation"));
    options.year = QDate::currentDate().year();
    QString target;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option takes the next argument only if one exists. A trailing "--seed" reaches the
        // last branch and prints the usage.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--size") && hasValue) {
            const auto size = synth::SizeByName(args[++i]);
            if (!size) {
                std::fprintf(stderr, "Unbekannte Größe „%s“ (small oder federation).\n", qPrintable(args[i]));
                return 2;
            }
            options.size = *size;
        } else if (a == QLatin1String("--seed") && hasValue) {
            options.seed = args[++i].toULongLong(&ok);
        } else if (a == QLatin1String("--year") && hasValue) {
            options.year = args[++i].toInt(&ok);
            // Only years from 2000 to 2100 are accepted.
            ok = ok && options.year >= 2000 && options.year <= 2100;
        } else if (!a.startsWith(QLatin1String("--")) && target.isEmpty()) {
            target = a;
        } else {
            return usage();
        }
        if (!ok)
            return usage();
    }
    if (target.isEmpty())
        return usage();
    // Refusing existing files means a federation is never written into a database that already has
    // data.
    if (QFileInfo::exists(target)) {
        std::fprintf(stderr, "Die Datei %s gibt es schon; sie wird nicht überschrieben.\n", qPrintable(target));
        return 1;
    }
    const QString templateFile = QCoreApplication::applicationDirPath() + QStringLiteral("/TEMPLATE.FDB");
    if (!QFile::copy(templateFile, target)) {
        std::fprintf(stderr, "Die Vorlage %s konnte nicht nach %s kopiert werden.\n", qPrintable(templateFile),
                     qPrintable(target));
        return 1;
    }
    // The copy is set to owner read and write so it can be opened for writing.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    QElapsedTimer timer;
    timer.start();
    // Prints only at multiples of ten: a step reporting 37 % prints nothing, 40 % prints.
    options.progress = [](const QString& step, int percent) {
        if (percent % 10 == 0)
            std::fprintf(stderr, "%-36s %3d %%\n", qPrintable(step), percent);
    };
    try {
        db::Database database;
        db::ConnectParams params;
        params.database = QFileInfo(target).absoluteFilePath();
        database.attach(params);
        const synth::SynthCounts c = synth::GenerateFederation(database, options);
        database.detach();
        std::printf("%s (Größe %s, Startwert %llu, Jahre %d-%d) in %.1f s (Ziel für „federation“: unter 120 s):\n", qPrintable(target),
                    qPrintable(options.size.name), static_cast<unsigned long long>(options.seed), options.year - 2,
                    options.year, double(timer.elapsed()) / 1000.0);
        std::printf("  %d Vereine, %d Verpächter, %d Flurstücke\n", c.clubs, c.lessors, c.parcels);
        std::printf("  %d Mitglieder (%d archiviert, %d mit Lastschrift, %d als Partner verknüpft)\n", c.members,
                    c.archivedMembers, c.directDebitMembers, c.partners);
        std::printf("  %d Parzellen (%d virtuell), %d Zähler (%d gewechselt), %d Ablesungen\n", c.plots,
                    c.virtualPlots, c.meters, c.meterChanges, c.readings);
        std::printf("  %d versicherte Parzellen, %d Arbeitsstunden-Einträge, %d Vereins-Kostenarten\n", c.insuredPlots,
                    c.workHours, c.clubPresets);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Fehler: %s\n", e.what());
        QFile::remove(target);
        return 1;
    }
    return 0;
}
