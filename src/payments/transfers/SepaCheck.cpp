#include "payments/transfers/SepaCheck.h"

#include "foundation/dataset/RecordSet.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

bool emptyText(const RecordSet& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().isEmpty();
}

} // namespace

QStringList MissingSepaData(const RecordSet& row, const QString& typ)
{
    QStringList missing;
    if (!row.isOpen())
        return missing;
    if (row.value(QStringLiteral("BETRAG")).toMoney().isZero())
        missing << QStringLiteral("Betrag");
    if (emptyText(row, "VZWECK"))
        missing << QStringLiteral("Verwendungszweck");
    if (emptyText(row, "ZAHLPFL"))
        missing << QStringLiteral("Zahlungspflichtiger");
    if (emptyText(row, "IBAN_Z"))
        missing << QStringLiteral("IBAN Zahlungspfl.");
    // A mandate belongs to a debit; a credit transfer to an outside payee has none to give,
    // and its file then says "NOTPROVIDED" for the reference.
    if (typ == QLatin1String("L") && emptyText(row, "MANDANT_ID"))
        missing << QStringLiteral("Mandanten-ID");
    if (emptyText(row, "CURR"))
        missing << QStringLiteral("Währung");
    if (typ == QLatin1String("L")) {
        if (!row.value(QStringLiteral("SEPA_DATUM")).toDate().isValid())
            missing << QStringLiteral("SEPA-Datum");
        if (emptyText(row, "BIC_Z"))
            missing << QStringLiteral("BIC Zahlungspfl.");
    }
    return missing;
}

bool CheckSEPAData(const RecordSet* row, const QString& typ, Prompter& prompter)
{
    if (!row || !row->isOpen())
        return false;
    const QStringList missing = MissingSepaData(*row, typ);
    if (missing.isEmpty())
        return true;
    prompter.error(QStringLiteral("Für SEPA-Erzeugung fehlen folgende Angaben:\n") + missing.join(QStringLiteral(",\n"))
                   + QStringLiteral("\nErgänzen Sie die fehlenden Angaben bitte, bevor Sie die SEPA-Datei erzeugen"));
    return false;
}

QString FutureMandateDateProblem(const QDate& signedOn, const QDate& today)
{
    if (!signedOn.isValid() || signedOn <= today)
        return {};
    return QStringLiteral("Das Datum der Mandatsunterschrift darf nicht in der Zukunft liegen (SEPA-Datum %1).\n"
                          "Bitte geben Sie den Tag ein, an dem das SEPA-Lastschriftmandat unterschrieben wurde.")
        .arg(signedOn.toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace qel
