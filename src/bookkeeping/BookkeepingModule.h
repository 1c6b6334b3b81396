#pragma once

#include "bookkeeping/Bookings.h"
#include "bookkeeping/FibuSettings.h"
#include "bookkeeping/VoucherNumbers.h"
#include "foundation/core/Money.h"
#include "foundation/db/Database.h"
#include "foundation/db/Statement.h"
#include "foundation/maintenance/StructureHooks.h"

#include <QDate>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qel {

namespace db { class Transaction; }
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

    // --- Bookings and voucher numbers -------------------------------------------------------
    // Each takes the caller's transaction on FB(): several bookings, the numbers drawn for
    // them and the caller's own rows go into one transaction.

    // Writes one booking and its tax booking (see Buche). True when written; `Buchungsnummer`
    // then holds the key of the booking written last. A refusal or failed write is shown (the
    // Part's messages) and gives false with nothing of this booking written. The notices about
    // a booking without tax are shown too. A row another seat holds at this moment is not
    // shown but thrown (the caller retries its whole transaction).
    bool buche(db::Transaction& transaction, const QString& beleg, const QString& konto, const QString& text,
               const QString& geldkonto, const QString& typ, const QString& steuercode, const QDate& datum,
               Money betrag, int jahr, bool netto, int RelNr, int ID_RE, const QString& bem);
    bool buche(db::Transaction& transaction, const BookingRequest& request);
    // What Buche needs of the client and the settings now.
    BookingEnvironment bookingEnvironment();
    // The voucher numbers of the current client's payments that wait for their booking in the
    // main database: used for every other booking.
    WaitingPaymentVouchers waitingPayments();
    FibuSettings fibuSettings() const;
    // The tax rate of a code on a date from the main database; nothing for an unknown code.
    std::optional<Money> taxRate(const QString& code, const QDate& date);

    // With AUTOBNR on, draws from "AR" (BELKONTO on) or the common circle; otherwise asks for
    // the number ("Buchungsdialog"); empty when cancelled.
    QString BestimmeBelegnummer(db::Transaction& transaction, int j);
    QString GetNextBelegnr(db::Transaction& transaction, const QString& beleg, int jahr);
    // The circles of the business year, in a transaction of its own.
    void CheckBelegNrKreise();
    void Reset_BNR_if_last(db::Transaction& transaction, const QString& bnr, int jahr);
    // The circle a booking being entered draws from (batch mask, asset mask).
    VoucherCircle CircleForBooking(const QString& accountKind, const QString& moneyAccount, const QDate& bookingDate);

    // Balance recalculation, each in a transaction of its own (failures reach the caller).
    void RecalcSaldo(const QString& konto, int j);
    void RecalcAllSaldi(int j);
    bool DelAnlageErstBuch(db::Transaction& transaction, int Nr, const QString& beleg);
    Money DelAfaByANLNR_JAHR(db::Transaction& transaction, int Nr, int JAHR);
    // Copies the asset register of one year into another in the caller's transaction.
    void CloneAnlagen_Jahr(db::Transaction& transaction, int altjahr, int neujahr);

    // Copies the chart of one year into another in one transaction; a locked target year shows
    // the lock message, a failing row "Übernahmefehler bei …" and nothing is copied. True when
    // copied.
    bool CloneKONTEN_Jahr(int altjahr, int neujahr);

    // The connected client's last locked year; 0 when none is locked, negative when no
    // client could be determined.
    int SperrJahr = 0;
    bool ConnectSofort = false;
    TMandant aMandant;
    int Buchungsnummer = 0;
    bool vUST_on = false;
    QString FibuDBFile;
    int BSchema = 0;
    // Client and year whose question for the delivered chart was answered "Nein" in this run.
    QSet<QPair<int, int>> chartDeclined;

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
