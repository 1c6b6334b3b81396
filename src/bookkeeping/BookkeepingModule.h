#pragma once

#include "foundation/core/Money.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/maintenance/StructureHooks.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qel {

class AppContext;
struct AppState;
class TDM;
class TVEREIN;

// The bookkeeping client: the federation (ID 0) or a club (its ID_VE).
struct TMandant {
    int ID = -1;
    QString Name, Strasse, PLZ, Ort, STNR, Finanzamt;
    QString FUBU_Datei; // database file name without folder
};

// The bookkeeping data module: the connection to the bookkeeping database of the current
// client and the account lookups every bookkeeping window uses. One of the program's
// long-lived objects; each ConnectToFiBu replaces the connection with the one of the client
// that is current at that moment.
class TDMBu : public QObject {
    Q_OBJECT
public:
    static inline const QString& ExpectedStructureDate = BookkeepingStructureDate;

    // The windows of these keys work on the bookkeeping database; they are closed before the
    // module connects to another client's database.
    static const QStringList& WindowKeys();

    // The program around the module (`context`: password dialog, protocol, windows, structure
    // check, the end of the program) and the main data module it reads the clients from.
    TDMBu(AppState& state, TDM& dm, AppContext& context, TVEREIN* verein = nullptr, QObject* parent = nullptr);

    void setVerein(TVEREIN* verein) { m_verein = verein; }

    db::Database& FB() { return m_fb; }

    // "FBVB.FDB" for the federation; "FB" + the club key in at least six digits + ".FDB".
    static QString FibuFileName(bool federation, int clubKey);

    bool ConnectToFiBu();
    QString GetFIBU_Name();
    // Copies the bookkeeping template to `fileName`; never overwrites. False after its message.
    bool CreateFIBUDBbyCopy(const QString& fileName);

    void F_DB_Pre_Strukturanpassung(const QString& oldDate);
    void F_DB_Post_Strukturanpassung(const QString&) {}

    int Resolve_Sperrjahr();
    // True (after showing the lock message) when the year of the current client is closed.
    bool JahrFinished(int year);
    void JahrGesperrt();
    QString GetSteuerpflichtMandant(int id);

    bool KontoExists(const QString& konto, int year);
    QString GetKontoArt(const QString& konto, int year);
    QString GetKontoText(const QString& konto, int year);
    QString GetStcode(const QString& konto, int year);
    Money GetSaldo(const QString& konto, int year);
    Money GetAnfStand(const QString& konto, int year);
    Money GetSaldoVom(const QString& konto, const QDate& date);
    Money GetUmsatzBis(const QString& konto, const QDate& date);
    // True without a connection (nothing may be assumed deletable then).
    bool BuchungenExist(int year);

    // The connected client's last locked year; 0 when none is locked, negative when no
    // client could be determined.
    int SperrJahr = 0;
    bool ConnectSofort = false;
    TMandant aMandant;
    int Buchungsnummer = 0;
    bool vUST_on = false;
    QString FibuDBFile;
    int BSchema = 0;

private:
    bool checkPassword();
    TMandant readClient(const QString& sql, const db::Params& params, int id);

    AppState& m_state;
    TDM& m_dm;
    AppContext& m_context;
    TVEREIN* m_verein;
    db::Database m_fb;
};

} // namespace qel
