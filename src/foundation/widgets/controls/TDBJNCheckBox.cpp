/*
 * Decides a check box's state from a yes/no text field, and the text it writes. Each instance
 * holds two lists of accepted texts, split from ";"-separated strings: one for ticked, one for not
 * ticked. isCheckedValue and isUncheckedValue test a field value against one list. valueFor gives
 * the first entry of a list as the text to write. TDBFBCheckBox only preloads longer lists.
 */
#include "foundation/widgets/controls/TDBJNCheckBox.h"

namespace qel {
namespace {

QStringList splitValues(const QString& values)
{
    // Splitting an empty string gives one empty entry, so valueFor(…) then writes an empty text;
    // an empty entry never matches in listed.
    QStringList list = values.split(QLatin1Char(';'));
    if (list.isEmpty())
        list << QString();
    return list;
}

bool listed(const QStringList& list, const Value& value)
{
    if (value.isEmpty())
        return false;
    // Only the field's text is trimmed, and the compare ignores case, so a field holding " ja "
    // matches the entry "Ja".
    const QString text = value.toString().trimmed();
    for (const QString& v : list)
        if (!v.isEmpty() && v.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TDBJNCheckBox::TDBJNCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), m_checked{QStringLiteral("J")}, m_unchecked{QStringLiteral("N")}
{
}

void TDBJNCheckBox::setValueChecked(const QString& values)
{
    m_checked = splitValues(values);
}

void TDBJNCheckBox::setValueUnchecked(const QString& values)
{
    m_unchecked = splitValues(values);
}

bool TDBJNCheckBox::isCheckedValue(const Value& value) const
{
    return listed(m_checked, value);
}

bool TDBJNCheckBox::isUncheckedValue(const Value& value) const
{
    return listed(m_unchecked, value);
}

QString TDBJNCheckBox::valueFor(bool checked) const
{
    // With the list "J;Wahr;Ja", ticking writes "J", whichever of the three texts the field held
    // before.
    return checked ? m_checked.value(0) : m_unchecked.value(0);
}

TDBFBCheckBox::TDBFBCheckBox(const QString& caption, QWidget* parent) : TDBJNCheckBox(caption, parent)
{
    setValueChecked(QStringLiteral("J;Wahr;Ja;Ein;W;E"));
    setValueUnchecked(QStringLiteral("N;Falsch;Nein;Aus;F;A"));
}

} // namespace qel
