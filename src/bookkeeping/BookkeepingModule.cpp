#include "bookkeeping/BookkeepingModule.h"

#include "bookkeeping/NewYear.h"

#include "bookkeeping/Balances.h"
#include "bookkeeping/ChartOfAccounts.h"
#include "foundation/app/InterruptedCommits.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/db/ResultSet.h"
#include "foundation/db/Transaction.h"

#include "foundation/app/AppContext.h"
#include "foundation/config/AppState.h"
#include "foundation/config/Paths.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"
#include "foundation/db/DbError.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/sql/SqlHelpers.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/util/PrivateFile.h"
#include "foundation/util/SystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qel {

TDMBu::TDMBu(AppState& state, TDM& dm, AppContext& context, TVEREIN* verein, QObject* parent)
    : QObject(parent), m_state(state), m_dm(dm), m_context(context), m_verein(verein)
{
}

const QStringList& TDMBu::WindowKeys()
{
    static const QStringList keys{QStringLiteral("TfBuchungen"), QStringLiteral("TfKonten"),
                                  QStringLiteral("TfFibuStammdaten"), QStringLiteral("TfAnlagen")};
    return keys;
}

QString TDMBu::FibuFileName(bool federation, int clubKey)
{
    if (federation)
        return QStringLiteral("FBVB.FDB");
    return QStringLiteral("FB%1.FDB").arg(clubKey, 6, 10, QLatin1Char('0'));
}

bool TDMBu::checkPassword()
{
    if (m_state.PWf.isEmpty() || m_state.PWf == m_state.PWfi)
        return true;
    const std::optional<QString> entered = m_context.askPassword();
    if (entered && VerifyPassword(*entered, m_state.PWf)) {
        m_state.PWfi = m_state.PWf;
        return true;
    }
    m_context.prompter().error(QStringLiteral("Paßwort leider falsch! Programm wird beendet!"));
    m_context.endProgram();
    return false;
}

bool TDMBu::ConnectToFiBu()
{
    if (!checkPassword())
        return false;
    const QString name = GetFIBU_Name();
    if (name.isEmpty()) {
        // No client: callers tell "no client chosen" from "nothing locked" by the sign.
        SperrJahr = -1;
        return false;
    }

    const DatabaseNames& names = m_state.names;
    FibuDBFile = names.FIBU_DATABASE_NAME + name;
    const QString& fibuPath = m_state.paths.FiBUPath;
    if (!m_state.conn.embedmode) {
        if (!fibuPath.isEmpty() && !QFile::exists(fibuPath + name))
            CreateFIBUDBbyCopy(fibuPath + name);
    } else if (!QFile::exists(FibuDBFile)) {
        CreateFIBUDBbyCopy(FibuDBFile);
    }

    for (const QString& key : WindowKeys())
        m_context.closeWindow(key);
    try {
        m_fb.detach();
    } catch (const DbError&) {
        // A broken connection is replaced either way.
    }
    db::ConnectParams params;
    params.database = FibuDBFile;
    params.user = m_state.conn.DBUser;
    params.password = m_state.conn.DBPassword;
    params.role = m_state.conn.DBRole;
    params.pageBuffers = m_state.conn.CachePagesFibu;
    m_context.writeProtocol(QStringLiteral("FB.DatabaseName : ") + FibuDBFile);
    QString attachFailure;
    try {
        m_fb.attach(params);
    } catch (const DbError& e) {
        attachFailure = e.message();
    }

    // Rows a killed commit over several databases left in limbo cannot be read until it ends.
    if (m_fb.isConnected()) {
        FinishInterruptedCommitsTold(m_fb, m_context.prompter());
        m_dm.keepConnected(m_fb, [this] { FinishInterruptedCommitsTold(m_fb, m_context.prompter()); });
    }
    if (m_fb.isConnected() && !ConnectSofort
        && m_context.checkStructure(QStringLiteral("F"), FibuDBFile, ExpectedStructureDate)
               == StructureAdaptionRefused) {
        // Older than the program and this login may not adapt them (told already): the books
        // stay closed rather than be worked on in their old structure.
        try {
            m_fb.detach();
        } catch (const DbError&) {
        }
        return false;
    }
    if (!m_fb.isConnected() && fibuPath.isEmpty())
        m_context.prompter().error(QStringLiteral("FIBU-Datei %1 kann nicht automatisch erzeugt werden weil keine Netzwerkfreigabe existiert.\n"
                                        "Bitte erzeugen Sie die Datei manuell").arg(name));
    else if (!m_fb.isConnected() && !attachFailure.isEmpty())
        // The file is there but cannot be opened (held by another program, damaged): without a
        // word the bookkeeping windows would simply not open. The message names the file.
        m_context.prompter().error(attachFailure);
    if (m_fb.isConnected())
        SperrJahr = Resolve_Sperrjahr();
    vUST_on = GetSteuerpflichtMandant(m_state.vVerband ? 0 : m_state.pID_VE) == QLatin1String("J");
    return m_fb.isConnected();
}

TMandant TDMBu::readClient(const QString& sql, const db::Params& params, int id)
{
    TMandant client;
    client.ID = id;
    VarArray row;
    // A missing row leaves the client with its key and empty texts.
    if (GetIBSQLResults(m_dm.IB(), QStringLiteral("NAME,STRASSE,PLZ,ORT,STEUERNR,FINANZAMT"), sql, row, params)) {
        client.Name = row[0].toString();
        client.Strasse = row[1].toString();
        client.PLZ = row[2].toString();
        client.Ort = row[3].toString();
        client.STNR = row[4].toString();
        client.Finanzamt = row[5].toString();
    }
    return client;
}

QString TDMBu::GetFIBU_Name()
{
    QString name;
    if (m_state.vVerband) {
        name = FibuFileName(true, 0);
        aMandant = readClient(QStringLiteral("select first 1 NAME, STRASSE, PLZ, ORT, STEUERNR, FINANZAMT from T_VERBAND order by ID_VB"), {}, 0);
    } else {
        if (m_state.pID_VE < 1) {
            const int clubs = GetIBSQLResult(m_dm.IB(), QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from T_VEREINE")).toInt();
            if (clubs == 1) {
                const int only = GetIBSQLResult(m_dm.IB(), QStringLiteral("ID_VE"), QStringLiteral("select ID_VE from T_VEREINE rows 1")).toInt();
                if (m_verein)
                    m_verein->setID_VE(only);
                m_state.pID_VE = only;
            } else {
                m_context.prompter().information(clubs > 1
                    ? QStringLiteral("Verbindung zur FIBU: Bitte wählen Sie vorher den aktuellen Verein")
                    : QStringLiteral("Kein Verein bekannt, damit ist auch keine Buchhaltungsdatenbank bekannt!"));
                return {};
            }
        }
        name = FibuFileName(false, m_state.pID_VE);
        aMandant = readClient(QStringLiteral("select NAME, STRASSE, PLZ, ORT, STEUERNR, FINANZAMT from T_VEREINE where ID_VE = ?"),
                              {m_state.pID_VE}, m_state.pID_VE);
    }
    aMandant.FUBU_Datei = name;
    return name;
}

bool TDMBu::CreateFIBUDBbyCopy(const QString& fileName)
{
    const QString& templateFile = m_state.names.FIBU_TEMPLATE_FILE;
    if (!QFile::exists(templateFile)) {
        m_context.prompter().error(QStringLiteral("Vorlagedatenbank für FIBU nicht gefunden!"));
        return false;
    }
    const QString folder = QFileInfo(fileName).absolutePath();
    if (m_state.conn.embedmode) {
        createPrivateFolder(folder);
    } else if (!EnsureDatabaseFolder(folder, m_state.conn)) {
        m_context.prompter().error(ServerFolderToSetUpMessage(folder + QLatin1Char('/')));
        return false;
    }
    if (SafeCopyFile(templateFile, fileName) != 0) {
        m_context.prompter().error(QStringLiteral("Fehler beim Kopieren der Datenbank!"));
        return false;
    }
    // The copy is the owner's alone; a server opens it through the group of its folder.
    makeDatabasePrivate(fileName, m_state.conn.embedmode);
    return true;
}

void TDMBu::F_DB_Pre_Strukturanpassung(const QString& oldDate)
{
    const QString text = oldDate.trimmed();
    if (text.isEmpty() || text == QLatin1String("x"))
        return;
    QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate(2012, 1, 1);
    if (date >= QDate(2012, 1, 18))
        return;
    for (const char* sql : {"delete from T_EALSTKTO where (art is null) or (konto is null)",
                            "delete from T_VE_EAL_POS where (art is null) or (konto is null)"}) {
        try {
            ExecuteIBSQL(m_fb, QString::fromLatin1(sql));
        } catch (const DbError&) {
        }
    }
}

int TDMBu::Resolve_Sperrjahr()
{
    return GetIBSQLResult(m_fb, QStringLiteral("JAHR"),
                          QStringLiteral("select max(JAHR) AS JAHR from T_JAHRABSCHLUSS where ID_MANDANT = ?"), {aMandant.ID})
        .toInt();
}

bool TDMBu::JahrFinished(int year)
{
    const QString locked = GetIBSQLResult(m_fb, QStringLiteral("RESULT"),
                                          QStringLiteral("select RESULT from P_F_IS_ABSCHLUSS(?, ?)"), {aMandant.ID, year})
                               .toString();
    if (locked != QLatin1String("J"))
        return false;
    JahrGesperrt();
    return true;
}

void TDMBu::JahrGesperrt()
{
    m_context.prompter().error(QStringLiteral("Geschäftsjahr abgeschlossen, Änderungen nicht mehr möglich"));
}

QString TDMBu::GetSteuerpflichtMandant(int id)
{
    if (!m_dm.IB().isConnected())
        return {};
    return GetIBSQLResult(m_dm.IB(), QStringLiteral("OK"), QStringLiteral("select OK from P_GET_STPFLICHT(?)"), {id})
        .toString()
        .toUpper();
}

bool TDMBu::KontoExists(const QString& konto, int year)
{
    return GetIBSQLResult(m_fb, QStringLiteral("ANZ"),
                          QStringLiteral("select count(*) AS ANZ from T_KONTEN where KONTO = ? and JAHR = ?"), {konto, year})
               .toInt() > 0;
}

QString TDMBu::GetKontoArt(const QString& konto, int year)
{
    return GetIBSQLResult(m_fb, QStringLiteral("ART"), QStringLiteral("select ART from P_F_GET_KONTOART(?, ?)"), {konto, year}).toString();
}

QString TDMBu::GetKontoText(const QString& konto, int year)
{
    try {
        return GetIBSQLResult(m_fb, QStringLiteral("TEXT"), QStringLiteral("select TEXT from T_KONTEN where KONTO = ? and JAHR = ?"),
                              {konto, year}).toString();
    } catch (const Error&) {
        return {};
    }
}

QString TDMBu::GetStcode(const QString& konto, int year)
{
    return GetIBSQLResult(m_fb, QStringLiteral("STCODE"), QStringLiteral("select STCODE from P_F_GET_STCODE(?, ?)"), {konto, year}).toString();
}

Money TDMBu::GetSaldo(const QString& konto, int year)
{
    return GetIBSQLResult(m_fb, QStringLiteral("SALDO"), QStringLiteral("select SALDO from T_KONTEN where KONTO = ? and JAHR = ?"),
                          {konto, year}).toMoney();
}

Money TDMBu::GetAnfStand(const QString& konto, int year)
{
    return GetIBSQLResult(m_fb, QStringLiteral("ANFSTAND"), QStringLiteral("select ANFSTAND from P_F_GET_ANFSTAND(?, ?)"),
                          {konto, year}).toMoney();
}

Money TDMBu::GetSaldoVom(const QString& konto, const QDate& date)
{
    return GetIBSQLResult(m_fb, QStringLiteral("SALDO"), QStringLiteral("select SALDO from P_F_GETSALDO_VOM(?, ?)"), {konto, date})
        .toMoney();
}

Money TDMBu::GetUmsatzBis(const QString& konto, const QDate& date)
{
    return GetIBSQLResult(m_fb, QStringLiteral("UMSATZ"), QStringLiteral("select UMSATZ from P_F_GET_UMSATZ_BIS(?, ?)"), {konto, date})
        .toMoney();
}

bool TDMBu::BuchungenExist(int year)
{
    if (!m_fb.isConnected())
        return true;
    const int bookings = GetIBSQLResult(m_fb, QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from T_BUCHUNG where JAHR = ?"), {year}).toInt();
    const int batches = GetIBSQLResult(m_fb, QStringLiteral("ANZ"), QStringLiteral("select count(*) as ANZ from T_BUCHSTAPEL where JAHR = ?"), {year}).toInt();
    return bookings + batches > 0;
}

FibuSettings TDMBu::fibuSettings() const
{
    return FibuSettings::read(m_context.settings());
}

std::optional<Money> TDMBu::taxRate(const QString& code, const QDate& date)
{
    db::Transaction t(m_dm.IB(), db::Transaction::Mode::ReadOnly);
    db::Statement rate(t, QStringLiteral("select PROZENT from P_GET_STPROZENT(?, ?)"));
    db::ResultSet rows = rate.open({code, date});
    std::optional<Money> result;
    if (rows.next())
        result = rows.value(0).toMoney();
    rows.close();
    t.commit();
    return result;
}

BookingEnvironment TDMBu::bookingEnvironment()
{
    const FibuSettings settings = fibuSettings();
    BookingEnvironment env;
    env.client = aMandant.ID;
    env.vatLiable = vUST_on;
    env.inputTaxAccount = settings.inputTaxAccount;
    env.outputTaxAccount = settings.outputTaxAccount;
    env.vornull = settings.vornull;
    env.taxRate = [this](const QString& code, const QDate& date) { return taxRate(code, date); };
    return env;
}

WaitingPaymentVouchers TDMBu::waitingPayments()
{
    return WaitingPaymentVouchers(m_dm.IB(), aMandant.ID);
}

bool TDMBu::buche(db::Transaction& transaction, const BookingRequest& request)
{
    Buchungsnummer = 0;
    try {
        const BookingResult result = Buche(transaction, request, bookingEnvironment());
        Buchungsnummer = result.id;
        for (const QString& notice : result.notices)
            m_context.prompter().error(notice);
        return true;
    } catch (const BookingRefused& e) {
        m_context.prompter().error(e.message());
        return false;
    }
}

bool TDMBu::buche(db::Transaction& transaction, const QString& beleg, const QString& konto, const QString& text,
                  const QString& geldkonto, const QString& typ, const QString& steuercode, const QDate& datum,
                  Money betrag, int jahr, bool netto, int RelNr, int ID_RE, const QString& bem)
{
    BookingRequest request;
    request.beleg = beleg;
    request.konto = konto;
    request.text = text;
    request.geldkonto = geldkonto;
    request.typ = typ;
    request.steuercode = steuercode;
    request.datum = datum;
    request.betrag = betrag;
    request.jahr = jahr;
    request.netto = netto;
    request.relNr = RelNr;
    request.idRe = ID_RE;
    request.bem = bem;
    return buche(transaction, request);
}

QString TDMBu::BestimmeBelegnummer(db::Transaction& transaction, int j)
{
    const FibuSettings settings = fibuSettings();
    if (settings.autoBnr)
        return qel::GetNextBelegnr(transaction, AutomaticVoucherPrefix(settings), j, settings.vornull, waitingPayments());
    const std::optional<QString> typed =
        m_context.prompter().askText(QStringLiteral("Bitte Belegnummer eingeben!"), {}, QStringLiteral("Buchungsdialog"));
    return typed ? typed->trimmed().left(MaxVoucherLength) : QString();
}

QString TDMBu::GetNextBelegnr(db::Transaction& transaction, const QString& beleg, int jahr)
{
    return qel::GetNextBelegnr(transaction, beleg, jahr, fibuSettings().vornull, waitingPayments());
}

void TDMBu::CheckBelegNrKreise()
{
    const FibuSettings settings = fibuSettings();
    UnitOfWork::run(m_fb, [&](db::Transaction& t) { qel::CheckBelegNrKreise(t, settings, m_state.gjahr); });
}

void TDMBu::Reset_BNR_if_last(db::Transaction& transaction, const QString& bnr, int jahr)
{
    ResetBelegnrIfLast(transaction, bnr, jahr);
}

VoucherCircle TDMBu::CircleForBooking(const QString& accountKind, const QString& moneyAccount, const QDate& bookingDate)
{
    return qel::CircleForBooking(fibuSettings(), accountKind, moneyAccount, bookingDate, m_state.gjahr);
}

void TDMBu::RecalcSaldo(const QString& konto, int j)
{
    UnitOfWork::run(m_fb, [&](db::Transaction& t) { qel::RecalcSaldo(t, konto, j); });
}

void TDMBu::RecalcAllSaldi(int j)
{
    UnitOfWork::run(m_fb, [&](db::Transaction& t) { qel::RecalcAllSaldi(t, j); });
}

bool TDMBu::DelAnlageErstBuch(db::Transaction& transaction, int Nr, const QString& beleg)
{
    try {
        qel::DelAnlageErstBuch(transaction, Nr, beleg);
        return true;
    } catch (const Error&) {
        return false;
    }
}

Money TDMBu::DelAfaByANLNR_JAHR(db::Transaction& transaction, int Nr, int JAHR)
{
    return qel::DelAfaByANLNR_JAHR(transaction, Nr, JAHR);
}

void TDMBu::CloneAnlagen_Jahr(db::Transaction& transaction, int altjahr, int neujahr)
{
    if (neujahr != 0)
        qel::CloneAnlagen_Jahr(transaction, altjahr, neujahr);
}

bool TDMBu::CloneKONTEN_Jahr(int altjahr, int neujahr)
{
    return UnitOfWork::runReported(m_fb, [&](db::Transaction& t) { qel::CloneKONTEN_Jahr(t, aMandant.ID, altjahr, neujahr); },
                                   m_context.prompter());
}

} // namespace qel
