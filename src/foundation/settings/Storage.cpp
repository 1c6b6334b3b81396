/*
 * Keeps the program's typed settings in memory and moves them between the user INI file, the
 * generic INI file or a table of the user database, and a secret file. CheckItem registers an item
 * and loads its value through a TIniSpeicher obtained from open and handed back to release;
 * release saves at once unless a Batch is open, whose end flushes all cached files. Store writes
 * user items to the user file and secrets to the secret file. storeGenericItems then writes a
 * shared item only when changedHere sees a local change or its key is missing, and afterwards
 * resets each item's stored copy. Import_Ini and Export_2_Ini copy the generic file into the table
 * and back, keeping secret items out of both.
 */
#include "foundation/settings/Storage.h"

#include "foundation/core/Error.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/db/Transaction.h"
#include "foundation/settings/IniSpeicher.h"
#include "foundation/interaction/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace qel {

namespace {

// USERNAME under which every shared row lives in the table.
const QString kGeneric = QStringLiteral("GENERIC");

Error notFound(const QString& section, const QString& name)
{
    return Error(QStringLiteral("Item nicht gefunden: ") + section + QLatin1Char(' ') + name);
}

// Floats go through writeDouble and every other type through StorageText, so both INI files carry
// the same text forms as the table.
void writeTyped(IniFile& ini, const TStorageItem& item)
{
    if (item.datatyp == StorageDataType::Float)
        ini.writeDouble(item.section, item.name, item.value.toDouble());
    else
        ini.writeString(item.section, item.name, StorageText(item.value, item.datatyp));
}

} // namespace

// Booleans become 1 or 0, integers 64-bit decimal text, and floats up to 15 significant digits
// with a decimal comma. For example, 0.8 gives "0,8" and 19.0 gives "19".
QString StorageText(const Value& value, StorageDataType datatyp)
{
    switch (datatyp) {
    case StorageDataType::String: return value.toString();
    case StorageDataType::Integer: return QString::number(value.toInt64());
    case StorageDataType::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case StorageDataType::Float: {
        QString text = QString::number(value.toDouble(), 'g', 15);
        return text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case StorageDataType::DateTime: return DateTimeIniText(value.toDateTime());
    }
    return value.toString();
}

// Coerces any value to the item's type, so a value loaded as text or passed by a caller reads back
// with one type. For example, Integer applies toInt64 to whatever the Value holds.
Value StorageValue(const Value& value, StorageDataType datatyp)
{
    switch (datatyp) {
    case StorageDataType::String: return Value(value.toString());
    case StorageDataType::Integer: return Value(value.toInt64());
    case StorageDataType::Boolean: return Value(value.toBool());
    case StorageDataType::Float: return Value(value.toDouble());
    case StorageDataType::DateTime: return Value(value.toDateTime());
    }
    return value;
}

TStorage::TStorage() = default;
TStorage::~TStorage() = default;

// Unless setSecretFile was called, the secret file follows the user file's name plus .secrets. An
// empty user file name leaves the secret file name empty.
void TStorage::setUserFile(const QString& file)
{
    m_userFile = file;
    if (!m_secretFileSet)
        m_secrets.setFileName(file.isEmpty() ? QString() : file + QStringLiteral(".secrets"));
}

// Once this is set, later setUserFile calls no longer move the secret file.
void TStorage::setSecretFile(const QString& file)
{
    m_secrets.setFileName(file);
    m_secretFileSet = true;
}

void TStorage::setP_TABLE(const QString& table)
{
    // The name is pasted into SQL text, so only a letter followed by at most 62 letters, digits,
    // underscores or dollar signs is accepted. It is stored upper-cased, so t_parameter becomes
    // T_PARAMETER.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!plainName.match(table).hasMatch())
        throw Error(QStringLiteral("Ungültiger Tabellenname für Einstellungen: %1").arg(table));
    m_table = table.toUpper();
}

// Linear search with exact case, unlike isSecret.
TStorageItem* TStorage::find(const QString& section, const QString& name)
{
    for (TStorageItem& item : m_items) {
        if (item.section == section && item.name == name)
            return &item;
    }
    return nullptr;
}

const TStorageItem* TStorage::find(const QString& section, const QString& name) const
{
    return const_cast<TStorage*>(this)->find(section, name);
}

// Returns the cached TIniSpeicher for the file, creating it on first use. The map owns it until
// release or flushOpenFiles saves and drops it.
TIniSpeicher& TStorage::open(const QString& file)
{
    auto it = m_openFiles.find(file);
    if (it == m_openFiles.end())
        it = m_openFiles.emplace(file, std::make_unique<TIniSpeicher>(file)).first;
    return *it->second;
}

void TStorage::release(TIniSpeicher& file)
{
    // Inside a batch the file stays cached, so later CheckItem calls reuse the same in-memory
    // copy.
    if (m_batchDepth > 0)
        return;
    const auto it = std::find_if(m_openFiles.begin(), m_openFiles.end(),
                                 [&](const auto& entry) { return entry.second.get() == &file; });
    if (it != m_openFiles.end()) {
        // The entry leaves the map before save runs, so a throwing save still cannot leave the
        // released file cached.
        std::unique_ptr<TIniSpeicher> owned = std::move(it->second);
        m_openFiles.erase(it);
        owned->save();
    }
}

void TStorage::flushOpenFiles()
{
    // The cache is emptied before any save runs, so a save that throws cannot leave entries behind
    // for a later flush.
    auto files = std::move(m_openFiles);
    m_openFiles.clear();
    for (auto& entry : files)
        entry.second->save();
}

TStorage::Batch::Batch(TStorage& storage) : m_storage(storage)
{
    // Batches nest: only the counter changes, and release skips saving while the counter is above
    // zero.
    ++m_storage.m_batchDepth;
}

TStorage::Batch::~Batch()
{
    // Only the outermost batch flushes. Since this runs in a destructor, a save error is shown
    // through the prompter instead of being thrown.
    if (--m_storage.m_batchDepth == 0) {
        try {
            m_storage.flushOpenFiles();
        } catch (const Error& e) {
            prompter().error(e.message());
        }
    }
}

// A password found in an ordinary settings file moves to the secret file (unless that holds
// one already) and leaves the ordinary file. True when the file changed.
bool TStorage::moveSecretOut(const TStorageItem& item, IniFile& ini)
{
    if (!ini.valueExists(item.section, item.name))
        return false;
    const QString plain = ini.readString(item.section, item.name);
    // An empty plain value is not copied, and a secret already stored wins over the plain one. The
    // plain key is deleted in both cases.
    if (!plain.isEmpty() && m_secrets.read(item.section, item.name).isEmpty())
        m_secrets.write(item.section, item.name, plain);
    ini.deleteKey(item.section, item.name);
    return true;
}

Value TStorage::loadSecret(const TStorageItem& item, TIniSpeicher& file)
{
    // Older installations kept the passwords in the ordinary files, the user's or even the
    // shared one (and its copies), where every user of the installation could read them.
    if (moveSecretOut(item, file.ini()))
        file.setModified();
    // The shared file and its .imp and .bak copies are cleaned only if the shared file exists and
    // is not the user file, which was handled just above.
    if (!m_genericFile.isEmpty() && m_genericFile != m_userFile && QFileInfo::exists(m_genericFile)) {
        TIniSpeicher& shared = open(m_genericFile);
        if (moveSecretOut(item, shared.ini()))
            shared.setModified();
        release(shared);
        for (const QString& copy : {m_genericFile + QStringLiteral(".imp"), m_genericFile + QStringLiteral(".bak")}) {
            if (!QFileInfo::exists(copy))
                continue;
            // The copies are loaded directly instead of through the cache, and saved only when a
            // key was removed.
            IniFile ini = IniFile::load(copy);
            if (moveSecretOut(item, ini))
                ini.save();
        }
    }
    const QString stored = m_secrets.read(item.section, item.name);
    // With no stored secret the item keeps its current value, which on first registration is the
    // default.
    return stored.isEmpty() ? item.value : StorageValue(Value(stored), item.datatyp);
}

bool TStorage::changedHere(const TStorageItem& item)
{
    // Compares text forms rather than Values, so the same number held with a different Value type
    // does not count as a change. Float differences beyond 15 significant digits do not count
    // either.
    return StorageText(item.value, item.datatyp) != StorageText(item.stored, item.datatyp);
}

bool TStorage::isSecret(const QString& section, const QString& name) const
{
    // Case-insensitive, because storeToTable writes section and name upper-cased into the table.
    return std::any_of(m_items.begin(), m_items.end(), [&](const TStorageItem& item) {
        return item.secret && item.section.compare(section, Qt::CaseInsensitive) == 0
            && item.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

Value TStorage::CheckItem(const QString& section, const QString& name, StorageDataType datatyp,
                          const Value& defaultValue, tStoragetyp storetyp, bool secret)
{
    TStorageItem* item = find(section, name);
    if (!item) {
        // A new item takes the default converted to its type. Registering the same key again keeps
        // the first call's type, scope and secret flag, and reloads the value starting from the
        // current one.
        m_items.push_back(TStorageItem{section, name, datatyp, StorageValue(defaultValue, datatyp), storetyp, secret});
        item = &m_items.back();
    }
    // User items load from the user file and shared items from the generic file, which in DB mode
    // mirrors the table.
    TIniSpeicher& file = open(storetyp == tStoragetyp::stUser ? m_userFile : m_genericFile);
    const Value current = item->value;
    Value loaded;
    // Secret items bypass the SetIni calls, so their value is never added to the ordinary file.
    if (item->secret) {
        loaded = loadSecret(*item, file);
    } else {
        switch (item->datatyp) {
        case StorageDataType::String: loaded = file.SetIniString(section, name, current.toString()); break;
        case StorageDataType::Integer: loaded = file.SetIniInt(section, name, current.toInt()); break;
        case StorageDataType::Boolean: loaded = file.SetIniBool(section, name, current.toBool()); break;
        case StorageDataType::Float: loaded = file.SetIniFloat(section, name, current.toDouble()); break;
        case StorageDataType::DateTime: loaded = file.SetIniDateTime(section, name, current.toDateTime()); break;
        }
    }
    // Setting stored equal to the loaded value makes a freshly loaded item count as unchanged for
    // changedHere.
    item->value = StorageValue(loaded, item->datatyp);
    item->stored = item->value;
    const Value result = item->value;
    // Outside a batch this saves the file at once, so any key added by the SetIni call reaches
    // disk.
    release(file);
    return result;
}

Value TStorage::ReadItem(const QString& section, const QString& name) const
{
    const TStorageItem* item = find(section, name);
    if (!item)
        throw notFound(section, name);
    return item->value;
}

bool TStorage::WriteItem(const QString& section, const QString& name, const Value& value)
{
    TStorageItem* item = find(section, name);
    if (!item)
        throw notFound(section, name);
    // Only memory changes; nothing reaches a file until Store or StoreGeneric runs. An unknown key
    // throws instead of being registered.
    item->value = StorageValue(value, item->datatyp);
    return true;
}

void TStorage::Store()
{
    // Cached files are saved first, so the user file loaded below holds what registration added.
    flushOpenFiles();
    // A missing user file stops everything after the report, including the secrets and the shared
    // items.
    if (!QFileInfo::exists(m_userFile)) {
        prompter().error(QStringLiteral(" Inifile nicht gefunden: ") + m_userFile);
        return;
    }
    IniFile user = IniFile::load(m_userFile);
    for (const TStorageItem& item : m_items) {
        // Secrets are written as text whatever their scope, and never into the user file.
        if (item.secret)
            m_secrets.write(item.section, item.name, item.value.toString());
        else if (item.storetyp == tStoragetyp::stUser)
            writeTyped(user, item);
    }
    user.save();
    storeGenericItems();
}

void TStorage::StoreGeneric()
{
    flushOpenFiles();
    storeGenericItems();
}

void TStorage::storeGenericItems()
{
    // In INI mode, an unchanged item is written only when its key is absent, so a value another
    // seat stored meanwhile is left alone.
    if (m_kind == Kind::INI) {
        if (!QFileInfo::exists(m_genericFile)) {
            prompter().error(QStringLiteral(" Inifile nicht gefunden: ") + m_genericFile);
            return;
        }
        IniFile generic = IniFile::load(m_genericFile);
        for (const TStorageItem& item : m_items) {
            if (item.storetyp == tStoragetyp::stGeneric && !item.secret
                && (changedHere(item) || !generic.valueExists(item.section, item.name)))
                writeTyped(generic, item);
        }
        generic.save();
    } else {
        storeToTable();
    }
    // Reached only if the write neither stopped nor threw. Every shared, non-secret item now
    // counts as stored, so a second Store writes nothing new unless values change again.
    for (TStorageItem& item : m_items) {
        if (item.storetyp == tStoragetyp::stGeneric && !item.secret)
            item.stored = item.value;
    }
}

void TStorage::storeToTable()
{
    if (!m_userDb)
        throw Error(QStringLiteral("Keine Verbindung zur Nutzerdatenbank."));
    // All rows go in one transaction committed at the end; an execute that throws leaves the
    // commit unreached.
    db::Transaction transaction(*m_userDb);
    // One statement inserts or updates, so two seats storing at once cannot collide.
    db::Statement write(transaction, QStringLiteral("update or insert into %1 (USERNAME, PARAM, WERT, SECTION) "
                                                    "values (?, ?, ?, ?) matching (USERNAME, PARAM, SECTION)")
                                         .arg(m_table));
    // What this seat left as it read it only fills a missing row.
    db::Statement add(transaction, QStringLiteral("merge into %1 P using RDB$DATABASE on P.USERNAME = ? and P.PARAM = ? "
                                                  "and P.SECTION = ? when not matched then insert (USERNAME, PARAM, WERT, "
                                                  "SECTION) values (?, ?, ?, ?)")
                                       .arg(m_table));
    for (const TStorageItem& item : m_items) {
        if (item.storetyp != tStoragetyp::stGeneric || item.secret)
            continue;
        // Names and sections are stored upper-cased, which is why isSecret matches without regard
        // to case.
        const QString name = item.name.toUpper();
        const QString section = item.section.toUpper();
        const QString text = StorageText(item.value, item.datatyp);
        // A local change overwrites the row, while an unchanged item only fills a missing row.
        // This way a value another seat changed meanwhile stays as that seat left it.
        if (changedHere(item))
            write.execute({kGeneric, name, text, section});
        else
            add.execute({kGeneric, name, section, kGeneric, name, text, section});
    }
    transaction.commit();
}

// Cached files are saved first, so a pending save cannot recreate the user file after its removal.
void TStorage::Clear_Userdata()
{
    flushOpenFiles();
    QFile::remove(m_userFile);
    QFile::remove(m_userFile + QStringLiteral(".imp"));
    QFile::remove(m_userFile + QStringLiteral(".bak"));
    m_secrets.remove();
}

void TStorage::Import_Ini(const QString& kind)
{
    // Only kind G with an existing generic file does anything; any other call returns without
    // effect.
    if (kind != QLatin1String("G") || !QFileInfo::exists(m_genericFile))
        return;
    flushOpenFiles();
    if (!m_userDb)
        throw Error(QStringLiteral("Keine Verbindung zur Nutzerdatenbank."));
    const IniFile ini = IniFile::load(m_genericFile);
    db::Transaction transaction(*m_userDb);
    // The old GENERIC rows are deleted in the same transaction as the inserts, so a failure before
    // commit keeps them.
    db::Statement(transaction, QStringLiteral("delete from %1 where USERNAME = ?").arg(m_table)).execute({kGeneric});
    // The procedure takes section, key, user name and value in that order, which differs from the
    // table's column order.
    db::Statement write(transaction, QStringLiteral("execute procedure P_WRITE_PARAM(?, ?, ?, ?)"));
    for (const QString& section : ini.sections()) {
        for (const QString& key : ini.keys(section)) {
            if (isSecret(section, key))
                continue;  // never into a shared table
            try {
                write.execute({section, key, kGeneric, ini.readString(section, key)});
            } catch (const Error&) {
                // A line the table does not take is left out; the others still go in.
            }
        }
    }
    transaction.commit();
}

void TStorage::Export_2_Ini(const QString& kind)
{
    Q_UNUSED(kind);
    flushOpenFiles();
    if (!m_userDb)
        throw Error(QStringLiteral("Keine Verbindung zur Nutzerdatenbank."));
    // The existing generic file is loaded first, so keys absent from the table survive and table
    // rows are written over matching keys.
    IniFile generic = IniFile::load(m_genericFile);
    {
        db::Transaction transaction(*m_userDb);
        // Secret rows are only collected here and deleted after the select's scope has closed,
        // still within the same transaction.
        QList<std::pair<QString, QString>> secrets;
        {
            db::Statement select(transaction, QStringLiteral("select SECTION, PARAM, WERT from %1 "
                                                             "where USERNAME = ? order by SECTION").arg(m_table));
            db::ResultSet rows = select.open({kGeneric});
            while (rows.next()) {
                const QString section = rows.value(0).toString();
                const QString param = rows.value(1).toString();
                if (isSecret(section, param))
                    secrets << std::pair{section, param};
                else
                    generic.writeString(section, param, rows.value(2).toString());
            }
        }
        // A password an earlier version left in the shared table goes from there.
        db::Statement remove(transaction, QStringLiteral("delete from %1 where USERNAME = ? and SECTION = ? and PARAM = ?")
                                              .arg(m_table));
        for (const auto& [section, param] : secrets)
            remove.execute({kGeneric, section, param});
        transaction.commit();
    }
    // The file is saved only after the commit, so a database error leaves it untouched.
    generic.save();
}

} // namespace qel
