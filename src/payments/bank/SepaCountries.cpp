#include "payments/bank/SepaCountries.h"

#include <QStringList>

namespace qel {

namespace {

struct VehicleCode {
    const char* vehicle;
    const char* iso;
};

// Vehicle codes of the SEPA countries that differ from their ISO code.
constexpr VehicleCode VehicleCodes[] = {
    {"A", "AT"},   {"AND", "AD"}, {"B", "BE"},   {"D", "DE"},   {"E", "ES"},   {"EST", "EE"}, {"F", "FR"},
    {"FIN", "FI"}, {"FL", "LI"},  {"GBG", "GG"}, {"GBJ", "JE"}, {"GBM", "IM"}, {"GBZ", "GI"}, {"H", "HU"},
    {"I", "IT"},   {"IRL", "IE"}, {"L", "LU"},   {"M", "MT"},   {"MNE", "ME"}, {"N", "NO"},   {"NMK", "MK"},
    {"P", "PT"},   {"RSM", "SM"}, {"S", "SE"},   {"SLO", "SI"}, {"SRB", "RS"}, {"UK", "GB"},  {"V", "VA"},
};

// SEPA countries and territories outside the EEA: Andorra, Switzerland, the United Kingdom,
// Guernsey, Gibraltar, the Isle of Man, Jersey, Monaco, San Marino, the Vatican, and those that
// joined later: Albania, Moldova, Montenegro, North Macedonia, Serbia.
const QStringList OutsideEea = {
    QStringLiteral("AD"), QStringLiteral("CH"), QStringLiteral("GB"), QStringLiteral("GG"), QStringLiteral("GI"),
    QStringLiteral("IM"), QStringLiteral("JE"), QStringLiteral("MC"), QStringLiteral("SM"), QStringLiteral("VA"),
    QStringLiteral("AL"), QStringLiteral("MD"), QStringLiteral("ME"), QStringLiteral("MK"), QStringLiteral("RS"),
};

} // namespace

QString IsoCountryOf(const QString& stored)
{
    QString code = stored.trimmed().toUpper();
    code.remove(u'.');
    for (const VehicleCode& known : VehicleCodes)
        if (code == QLatin1String(known.vehicle))
            return QString::fromLatin1(known.iso);
    return code;
}

bool IsIsoCountryCode(const QString& code)
{
    return code.size() == 2 && code.at(0) >= u'A' && code.at(0) <= u'Z' && code.at(1) >= u'A' && code.at(1) <= u'Z';
}

bool IsSepaOutsideEea(const QString& countryCode)
{
    return OutsideEea.contains(countryCode.left(2).toUpper());
}

} // namespace qel
