#include "payments/transfers/SepaText.h"

namespace qel {

namespace {

bool isSepaCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    switch (u) {
    case u' ':
    case u'\'':
    case u':':
    case u'?':
    case u'-':
    case u',':
    case u'(':
    case u')':
    case u'+':
    case u'.':
    case u'/':
        return true;
    default:
        return false;
    }
}

} // namespace

QString ReplUml(const QString& s)
{
    QString text;
    text.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'\u00B4':  // ´
        case u'`':
            break;
        case u'ü': text += QLatin1String("ue"); break;
        case u'ä': text += QLatin1String("ae"); break;
        case u'ö': text += QLatin1String("oe"); break;
        case u'Ü': text += QLatin1String("UE"); break;
        case u'Ä': text += QLatin1String("AE"); break;
        case u'Ö': text += QLatin1String("OE"); break;
        case u'ß': text += QLatin1String("ss"); break;
        default:
            if (isSepaCharacter(c))
                text += c;
            break;
        }
    }
    return text;
}

QString CutTo(const QString& s, int length)
{
    return s.left(length);
}

QString WithoutBlanks(const QString& s)
{
    return QString(s).remove(u' ');
}

} // namespace qel
