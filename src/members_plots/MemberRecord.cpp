#include "members_plots/MemberRecord.h"

#include "members_plots/MemberMessages.h"

#include <QWidget>  // FormBinding.h needs the complete type

#include "foundation/core/Abort.h"
#include "foundation/core/Error.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/interaction/Prompter.h"

namespace qel {

namespace {

void clear(FormBinding& b, const char* field)
{
    if (!b.value(QString::fromLatin1(field)).isEmpty())
        b.setValue(QString::fromLatin1(field), Value());
}

} // namespace

QString PartnerSalutation(const QString& anrede)
{
    if (anrede.contains(QLatin1String("Herr")))
        return QStringLiteral("Frau");
    if (anrede.contains(QLatin1String("Frau")))
        return QStringLiteral("Herr");
    return anrede;
}

QString ProposedPartnerSalutation(const QString& anrede)
{
    const QString upper = anrede.trimmed().toUpper();
    if (upper == QLatin1String("HERR"))
        return QStringLiteral("Frau");
    if (upper == QLatin1String("FRAU"))
        return QStringLiteral("Herr");
    return {};
}

void ClearPartnerLink(FormBinding& b)
{
    clear(b, "PID_MG");
    b.setValue(QStringLiteral("P_NAME"), b.value(QStringLiteral("NAME")));
    clear(b, "P_VORNAME");
    clear(b, "P_HANDY");
    const QString salutation = PartnerSalutation(b.value(QStringLiteral("ANREDE")).toString());
    b.setValue(QStringLiteral("P_ANREDE"), salutation.isEmpty() ? Value() : Value(salutation));
    clear(b, "P_EMAIL");
    clear(b, "P_GEBDATUM");
    clear(b, "H_DATUM");
}

void LinkPartner(FormBinding& b, const PartnerRow& p)
{
    b.setValue(QStringLiteral("PID_MG"), p.idMg);
    b.setValue(QStringLiteral("P_NAME"), p.name);
    b.setValue(QStringLiteral("P_VORNAME"), p.vorname);
    b.setValue(QStringLiteral("P_HANDY"), p.handy);
    b.setValue(QStringLiteral("P_ANREDE"), p.anrede);
    b.setValue(QStringLiteral("P_EMAIL"), p.email);
    b.setValue(QStringLiteral("P_GEBDATUM"), p.gebdatum);
}

void ClearPartnerWhenSingle(FormBinding& b)
{
    if (b.value(QStringLiteral("VERHEIRATET")).toBool() || b.value(QStringLiteral("P_NAME")).toString().isEmpty())
        return;
    clear(b, "P_NAME");
    clear(b, "P_VORNAME");
    clear(b, "P_GEBDATUM");
    clear(b, "H_DATUM");
    clear(b, "P_ANREDE");
}

QString StatusProtocolLine(const QDate& today, const QString& statusText)
{
    return QStringLiteral("\nAm ") + today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" Status auf ")
         + statusText + QStringLiteral(" geändert");
}

bool IsDirectDebit(const QString& zahlart)
{
    return zahlart.trimmed() == QLatin1String("Lastschrift");
}

bool CheckDirectDebitIban(FormBinding& b)
{
    if (!IsDirectDebit(b.value(QStringLiteral("ZAHLART")).toString()))
        return true;
    if (!b.value(QStringLiteral("IBAN")).toString().trimmed().isEmpty())
        return true;
    prompter().error(MemberMessages::DirectDebitNeedsIban);
    b.setValue(QStringLiteral("ZAHLART"), QStringLiteral("Ü"));
    return false;
}

bool SyncListRow(FormBinding& b, qint64 idMg, const std::function<bool()>& apply)
{
    RecordSet& set = b.dataset();
    if (!set.isOpen())
        return false;
    if (set.currentId() == 0 || set.value(QStringLiteral("ID_MG")).toInt64() != idMg) {
        // Only a row at rest can move; the form's member is never left unsaved behind.
        if (set.isEditing() || !set.locate(QStringLiteral("ID_MG"), idMg))
            return false;
    }
    if (set.isEditing() && !b.post()) {
        if (!set.isEditing())
            b.edit();  // posted, but not written: the change waits in the log
        return false;
    }
    const bool written = apply ? apply() : true;
    b.edit();
    return written;
}

} // namespace qel
