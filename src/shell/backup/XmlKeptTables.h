#pragma once

#include "shell/backup/KeptTables.h"

#include <QString>

namespace qel {

namespace db { class Database; }

// Keeps the billing tables as data packets in the XML folder (<table>_intern.xml), where
// they stay after the restore. Writing back empties the table first, also when the file
// holds no row: the table then holds exactly what it held before the restore.
class XmlKeptTableStore : public KeptTableStore {
public:
    XmlKeptTableStore(db::Database& database, const QString& xmlDir);

    void save(const QString& table) override;
    // Throws qel::Error "Import von <table> fehlgeschlagen" when the file is missing.
    void load(const QString& table, db::Transaction& transaction) override;
    QString location(const QString& table) const override;

private:
    db::Database& m_database;
    QString m_xmlDir;
};

} // namespace qel
