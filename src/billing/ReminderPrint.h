#pragma once

#include "billing/LetterParts.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace qel {

namespace db { class Database; }
class TQELR;
struct GiroCodeInput;
class TStorage;

// The reminder letter of one recipient over the invoices the caller put into TEMP (one row
// per reminded invoice, with OSUMME the open amount of its positions and MAHN1GEB, MAHN2GEB
// the unpaid part of each fee, as remindRecipient leaves them): sender, salutation, the sums
// (their total, and the payment code's amount, is the invoices' open amount), the payment
// code and the output of the run's mode. It changes no invoice; the fees and reminder dates
// are the reminder run's.
class ReminderPrinter {
public:
    ReminderPrinter(TQELR& reports, db::Database& database, TStorage& settings, LetterQuestions questions);

    // Before the first letter: the output and the folder of the PDF files (mode File).
    void startRun(LetterOutput output, const QString& pdfFolder = {});

    bool letterhead = false; // OHNEREKOPF
    // Preview and Print gather the pages of the run's letters in the report module's prepared
    // pages; the caller shows or prints them once at the end (no window waits while a
    // recipient's reminder is being written).
    bool collect = false;

    // `level` 1 gives "M1", any other "M2". `formName` empty: the form chooser asks (not kept).
    // True when the letter was made; false when the form choice was cancelled, the definition
    // did not load or nothing went out (notes() says why).
    bool Print_VE_MahnListe(int level, const QDate& date, const QString& formName, int idVe);
    bool Print_VB_MahnListe(int level, const QDate& date, const QString& formName);

    const QStringList& notes() const { return m_notes; }
    const QStringList& files() const { return m_files; }

private:
    struct Sums;
    bool guarded(const std::function<bool()>& print);
    bool printClubReminder(int level, const QDate& date, QString formName, int idVe);
    bool printFederationReminder(int level, const QDate& date, QString formName);
    // `distinction` tells the file apart from another recipient's of the same name in this run.
    bool output(const QString& plainName, const QString& distinction, const QString& what);
    // Fills the memos both reminder letters share, the letter's own ones after them, and places
    // the payment code; a missing code is noted under `what`.
    void fillLetter(const std::vector<std::pair<const char*, QString>>& memos, const QString& footer,
                    const QString& paymentText, const Sums& sums, const GiroCodeInput& code, const QString& what);

    TQELR& m_reports;
    db::Database& m_db;
    LetterSettings m_letterSettings;
    LetterQuestions m_questions;
    LetterOutput m_output = LetterOutput::Preview;
    bool m_firstPrint = true;
    QStringList m_notes;
    QStringList m_files;
    QSet<QString> m_pdfNames; // the file names given out in this run
};

} // namespace qel
