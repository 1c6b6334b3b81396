// The backup tool's English lines as the backup dialog shows them: a German line per step,
// the raw lines kept for the log below.

#include "shell/backup/ToolLog.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(ToolLog, EachStepGetsAGermanLineAndTheRawLinesStay)
{
    const std::pair<const char*, const char*> lines[] = {
        {"gbak:readied database /srv/qel/DB/QEL.FDB for backup", "Datenbank /srv/qel/DB/QEL.FDB zur Sicherung geöffnet"},
        {"gbak:creating file /home/k/Sicherung/SDBQEL241214.GBK", "Sicherungsdatei /home/k/Sicherung/SDBQEL241214.GBK wird geschrieben"},
        {"gbak:starting transaction", "Transaktion gestartet"},
        {"gbak:database /srv/qel/DB/QEL.FDB has a page size of 8192 bytes.", "Seitengröße der Datenbank: 8192 Bytes"},
        {"gbak:writing domains", "Domänen werden gesichert"},
        {"gbak:   writing domain RDB$1", ""},
        {"gbak:writing tables", "Tabellen werden gesichert"},
        {"gbak:writing table T_MITGL", ""},
        {"gbak:   writing column NAME", ""},
        {"gbak:writing data for table T_MITGL", ""},
        {"gbak:       312 records written", "Tabelle T_MITGL: 312 Datensätze gesichert"},
        {"gbak:writing stored procedures", "Prozeduren werden gesichert"},
        {"gbak:closing file, committing, and finishing. 2310144 bytes written", "Sicherung abgeschlossen: 2310144 Bytes geschrieben"},
        {"gbak:opened file /home/k/Sicherung/SDBQEL241214.GBK", "Sicherungsdatei /home/k/Sicherung/SDBQEL241214.GBK geöffnet"},
        {"gbak:created database /srv/qel/DB/QEL.FDB, page_size 8192 bytes", "Datenbank /srv/qel/DB/QEL.FDB angelegt (Seitengröße 8192 Bytes)"},
        {"gbak:restoring data for table T_VE_REKOPF", ""},
        {"gbak:   24 records restored", "Tabelle T_VE_REKOPF: 24 Datensätze zurückgesichert"},
        {"gbak:restoring triggers", "Trigger werden zurückgesichert"},
        {"gbak:finishing, closing, and going home", "Rücksicherung abgeschlossen"},
        {"gbak: ERROR:Unable to complete network request", "Fehler des Sicherungswerkzeugs: Unable to complete network request"},
    };
    ToolLog log;
    QStringList raw;
    for (const auto& [english, german] : lines) {
        SCOPED_TRACE(english);
        EXPECT_EQ(log.take(QString::fromUtf8(english)), QString::fromUtf8(german));
        raw << QString::fromUtf8(english);
    }
    EXPECT_EQ(log.rawLines(), raw);
    log.clear();
    EXPECT_TRUE(log.rawLines().isEmpty());
}

} // namespace
} // namespace qel
