#include "TestAppContext.h"

#include "foundation/config/Paths.h"
#include "foundation/settings/SettingsKeys.h"
#include "foundation/grid/ui/ClientDatasets.h"

#include <QLabel>
#include <QDir>
#include <QWidget>

namespace qel::test {

namespace {

StorageDataType storageType(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool: return StorageDataType::Boolean;
    case Value::Type::Int: return StorageDataType::Integer;
    case Value::Type::Money:
    case Value::Type::Double: return StorageDataType::Float;
    case Value::Type::Date:
    case Value::Type::DateTime: return StorageDataType::DateTime;
    default: return StorageDataType::String;
    }
}

} // namespace

TestAppContext::TestAppContext(db::Database& database)
    : m_db(database), m_club(m_state, &m_vars)
{
    m_vars.setUserFile(m_dir.filePath(QStringLiteral("qeluser.ini")));
    m_vars.setGenericFile(m_dir.filePath(QStringLiteral("qelgeneric.ini")));
    m_state.CurrentUser = QStringLiteral("GÄRTNERIN");
    m_state.gjahr = QDate::currentDate().year();
    InitPaths(m_state.paths, m_dir.filePath(QStringLiteral("install")), m_dir.filePath(QStringLiteral("home")),
              m_dir.filePath(QStringLiteral("user")));
    m_club.setDatabase(&m_db);
    // The program's whole vocabulary with its defaults, as the start-up registers it.
    RegisterSettingsKeys(m_vars, m_state.paths);
}

TestAppContext::~TestAppContext()
{
    for (QWidget* window : std::as_const(m_open))
        delete window;
}

void TestAppContext::setSetting(const QString& key, const Value& value, tStoragetyp scope)
{
    m_vars.CheckItem(QStringLiteral("QEL"), key, storageType(value), value, scope);
    m_vars.WriteItem(QStringLiteral("QEL"), key, value);
}

bool TestAppContext::checkClub()
{
    if (m_state.pID_VE > 0)
        return true;
    m_prompter.information(QStringLiteral("Bitte wählen Sie vorher den gewünschten Verein"));
    return false;
}

void TestAppContext::setCurrentClub(int idVe)
{
    m_state.pID_VE = idVe;
    m_club.Refresh();
    m_club.setID_VE(idVe);
    emit m_signals.currentClubChanged(idVe);
}

void TestAppContext::setFreeFieldCaption(QLabel& label, const QString& suffix)
{
    Q_UNUSED(label);
    Q_UNUSED(suffix);
}

bool TestAppContext::inputDate(const QString&, QDate& date)
{
    if (!dateAnswer)
        return false;
    date = *dateAnswer;
    return true;
}

bool TestAppContext::inputPeriod(QDate& from, QDate& to)
{
    if (!periodAnswer)
        return false;
    from = periodAnswer->first;
    to = periodAnswer->second;
    return true;
}

QWidget* TestAppContext::openWindow(const QString& key)
{
    openedKeys << key;
    if (QWidget* open = m_open.value(key, nullptr))
        return open;
    const auto factory = windowFactories.constFind(key);
    if (factory == windowFactories.constEnd())
        return nullptr;
    QWidget* window = (*factory)();
    if (window)
        m_open.insert(key, window);
    return window;
}

void TestAppContext::adoptWindow(const QString& key, QWidget* window)
{
    if (QWidget* previous = m_open.value(key, nullptr); previous && previous != window)
        delete previous;
    m_open.insert(key, window);
}

void TestAppContext::closeWindow(const QString& key)
{
    closedWindows << key;
    if (QWidget* open = m_open.take(key))
        delete open;
}

void TestAppContext::closeClientDatasets(QObject* owner)
{
    ++closedDatasetCalls;
    CloseClientDatasets(owner);
}

QString TestAppContext::exportDir()
{
    const QString folder = m_dir.filePath(QStringLiteral("export"));
    QDir().mkpath(folder);
    return folder;
}

bool TestAppContext::printRows(RecordSet& rows, const QString& report)
{
    printedRows << report;
    return printRowsFn ? printRowsFn(rows, report) : false;
}

} // namespace qel::test
