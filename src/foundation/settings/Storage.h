#pragma once

#include "foundation/core/Value.h"
#include "foundation/settings/SecretStore.h"
#include "foundation/settings/Settings.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace qel {

namespace db { class Database; }
class IniFile;
class TIniSpeicher;

// Whose setting an item is: one user's (user INI file) or all users' of the installation
// (generic INI file, or the table T_PARAMETER of the user database).
enum class tStoragetyp { stUser, stGeneric };

enum class StorageDataType { String, Integer, Boolean, Float, DateTime };

struct TStorageItem {
    QString section;
    QString name;
    StorageDataType datatyp = StorageDataType::String;
    Value value;
    tStoragetyp storetyp = tStoragetyp::stUser;
    bool secret = false; // kept only in the owner-only secret file (SecretStore)
    // The value as the file or table held it when last read or written here. A shared item
    // another seat may have changed meanwhile is written back only when it differs from this.
    Value stored;
};

// The program's settings: typed items by section and name (exact spelling), registered
// with a default and then read and changed in memory; Store() writes them out.
//
// INI mode: user items to UserFile, generic items to GenericFile.
// DB mode: user items to UserFile, generic items to the table P_TABLE of the user database
// (rows with USERNAME GENERIC); the generic file then mirrors the table and is what
// registration reads. Values keep the INI text forms in the table too (booleans 1 and 0,
// numbers with a decimal comma), so they read back as what they were.
// Secret items (mail passwords) never reach a table or an ordinary settings file.
class TStorage {
public:
    enum class Kind { INI, DB };

    TStorage();
    ~TStorage();
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;

    const QString& GenericFile() const { return m_genericFile; }
    void setGenericFile(const QString& file) { m_genericFile = file; }
    const QString& UserFile() const { return m_userFile; }
    void setUserFile(const QString& file);
    Kind FileTyp() const { return m_kind; }
    void setFileTyp(Kind kind) { m_kind = kind; }
    const QString& P_TABLE() const { return m_table; }
    // Only a plain table name is accepted (it goes into SQL text); throws qel::Error otherwise.
    void setP_TABLE(const QString& table);
    // The user database for DB mode; not owned.
    void setUserDatabase(db::Database* database) { m_userDb = database; }
    db::Database* userDatabase() const { return m_userDb; }
    // The secret file; by default the user file's name + ".secrets".
    const QString& SecretFile() const { return m_secrets.fileName(); }
    void setSecretFile(const QString& file);

    // Registers the item when new (the default becomes its value), then loads its stored value;
    // a key missing in its INI file is added there with the value. Returns the value.
    Value CheckItem(const QString& section, const QString& name, StorageDataType datatyp, const Value& defaultValue,
                    tStoragetyp storetyp, bool secret = false);
    // The item's current value. Throws qel::Error "Item nicht gefunden: <section> <name>".
    Value ReadItem(const QString& section, const QString& name) const;
    // Sets the value in memory (converted to the item's type); true. Same error as ReadItem.
    bool WriteItem(const QString& section, const QString& name, const Value& value);
    // Writes all items out. A missing user file (or, in INI mode, generic file) is reported
    // (" Inifile nicht gefunden: <file>") and stops the writing. Database errors propagate.
    // An item shared by all users is written only when this program changed it since it was
    // read (or when its key is missing there), so that a value another seat stored meanwhile
    // is not put back to what this one read at its start.
    void Store();
    // Writes only the items shared by all users (the generic file or table): what a program
    // end stores after the user's own settings were deleted. The same errors as Store().
    void StoreGeneric();
    // Deletes the user file, its .imp and .bak companions and the secret file.
    void Clear_Userdata();
    // "G": replaces the GENERIC rows of the table by the generic file's keys (one transaction;
    // a row that fails is left out), registered secret items excepted. Other kinds do nothing.
    void Import_Ini(const QString& kind);
    // "G" (or any kind): writes the table's GENERIC rows into the generic file; rows of
    // registered secret items are deleted from the table instead.
    void Export_2_Ini(const QString& kind);

    const std::vector<TStorageItem>& items() const { return m_items; }
    QString readString(const QString& section, const QString& name) const { return ReadItem(section, name).toString(); }
    int readInt(const QString& section, const QString& name) const { return ReadItem(section, name).toInt(); }
    bool readBool(const QString& section, const QString& name) const { return ReadItem(section, name).toBool(); }
    double readFloat(const QString& section, const QString& name) const { return ReadItem(section, name).toDouble(); }
    // The same by the key's constant (foundation/settings/Settings.h).
    Value ReadItem(const Setting& key) const { return ReadItem(key.sectionName(), key.keyName()); }
    bool WriteItem(const Setting& key, const Value& value) { return WriteItem(key.sectionName(), key.keyName(), value); }
    QString readString(const Setting& key) const { return ReadItem(key).toString(); }
    int readInt(const Setting& key) const { return ReadItem(key).toInt(); }
    bool readBool(const Setting& key) const { return ReadItem(key).toBool(); }
    double readFloat(const Setting& key) const { return ReadItem(key).toDouble(); }
    QDateTime readDateTime(const QString& section, const QString& name) const
    {
        return ReadItem(section, name).toDateTime();
    }

    // While a batch is open, registration keeps each INI file in memory and writes it once,
    // when the outermost batch closes.
    class Batch {
    public:
        explicit Batch(TStorage& storage);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TStorage& m_storage;
    };

private:
    TStorageItem* find(const QString& section, const QString& name);
    const TStorageItem* find(const QString& section, const QString& name) const;
    TIniSpeicher& open(const QString& file);
    void release(TIniSpeicher& file);
    void flushOpenFiles();
    Value loadSecret(const TStorageItem& item, TIniSpeicher& file);
    bool moveSecretOut(const TStorageItem& item, IniFile& ini);
    // Whether a registered secret item has this section and name (any case, as the table has them).
    bool isSecret(const QString& section, const QString& name) const;
    // Whether the item's value differs from the one last read or written (see TStorageItem::stored).
    static bool changedHere(const TStorageItem& item);
    void storeToTable();
    void storeGenericItems();

    std::vector<TStorageItem> m_items;
    QString m_genericFile;
    QString m_userFile;
    Kind m_kind = Kind::INI;
    QString m_table = QStringLiteral("T_PARAMETER");
    db::Database* m_userDb = nullptr;
    SecretStore m_secrets;
    bool m_secretFileSet = false;
    int m_batchDepth = 0;
    std::map<QString, std::unique_ptr<TIniSpeicher>> m_openFiles;
};

// The text an item's value has in an INI file and in the table.
QString StorageText(const Value& value, StorageDataType datatyp);
// The value converted to the item's type.
Value StorageValue(const Value& value, StorageDataType datatyp);

} // namespace qel
