/*
 * Turns LIKE-style patterns ('%' any run, '_' one character) into anchored, case-insensitive
 * regular expressions, used to test one text or to build a RecordSet row filter in which every
 * condition must match.
 */
#include "foundation/grid/RowFilter.h"

#include <QRegularExpression>

namespace qel {

namespace {

QRegularExpression wildcardExpression(const QString& pattern)
{
    // \A and \z make the whole text match; with DotMatchesEverything, '%' also spans newlines.
    // E.g. "M_ier%" matches "meier gmbh" but not "XMeier".
    QString re = QStringLiteral("\\A");
    for (const QChar ch : pattern) {
        if (ch == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (ch == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(ch));
    }
    re += QStringLiteral("\\z");
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption
                                      | QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

bool matchesWildcard(const QString& text, const QString& pattern)
{
    return wildcardExpression(pattern).match(text).hasMatch();
}

RecordSet::Filter makeWildcardFilter(const RecordSet& set, const FilterConditions& conditions)
{
    std::vector<std::pair<int, QRegularExpression>> tests;
    for (const FilterCondition& c : conditions) {
        const int field = set.fieldIndex(c.field);
        // Conditions with an unknown field or an empty pattern are dropped; if none remain, a null
        // filter is returned instead of one that accepts everything.
        if (field >= 0 && !c.pattern.isEmpty())
            tests.emplace_back(field, wildcardExpression(c.pattern));
    }
    if (tests.empty())
        return nullptr;
    // The expressions are built once and moved into the filter, and each row is tested by the text
    // form of its field values.
    return [tests = std::move(tests)](const VarArray& values) {
        for (const auto& [field, re] : tests)
            if (!re.match(values[size_t(field)].toString()).hasMatch())
                return false;
        return true;
    };
}

} // namespace qel
