// Definitions and expressions changed at random must be read or refused with a message, never
// crash the seat that reads them. A fixed seed and a bounded number of rounds: the same inputs
// on every run, and quick.

#include "ReportTestSupport.h"

#include "foundation/core/Error.h"
#include "reports/ReportExpression.h"

#include <QStringList>

#include <exception>
#include <random>

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::reports;

namespace {

// The one seed for both tests. A mt19937 started from it yields the same sequence on every run, so
// a round reported by its number comes back the same when the test is run again.
constexpr unsigned FuzzSeed = 20240611;
// The expectations at the end are fractions of these counts. Here that is more than 100
// definitions read and more than 1500 refused, and more than 1000 expressions compiled and 1000
// refused, so changing a count moves the bars with it.
constexpr int DefinitionRounds = 3000;
constexpr int ExpressionRounds = 4000;

// Two definitions that read, as the starting points for every mutation. The first has a page, a
// dataset, a variable, six band types, aggregates and most object kinds; the second a table with a
// computed column and a footer.
const QStringList Seeds{
    QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="MITGLIEDER_SCHMAL" title="Mitgliederliste">
  <page paper="A4" orientation="portrait" left="15" right="10" top="10" bottom="10" font-family="DejaVu Sans" font-size="9"/>
  <dataset name="frxTab"><field name="VNR"/><field name="VEREIN"/><field name="NAME"/><field name="VORNAME"/><field name="BETRAG"/></dataset>
  <variable name="JAHR"/>
  <band type="pageheader" name="PageHeader1" height="10" print-on="all">
    <text name="mTitel" width="150" height="6" bold="true">Mitglieder [JAHR]</text>
    <text left="150" width="35" height="6" align="right">Seite [Page] von [TotalPages]</text>
  </band>
  <band type="groupheader" name="VGroup" condition="frxTab.VNR" new-page="false" reprint="true" height="8">
    <text width="185" height="6" bold="true">[frxTab.VNR] [frxTab.VEREIN]</text>
  </band>
  <band type="masterdata" name="MasterData1" dataset="frxTab" height="5" keep-together="true">
    <text width="60" height="5" can-grow="true">[frxTab.NAME], [IIF(Length(frxTab.VORNAME) > 0, frxTab.VORNAME, '-')]</text>
    <text left="160" width="25" height="5" align="right" format="%2.2n" hide-zero="true">[frxTab.BETRAG * 2 - 1 / 3]</text>
  </band>
  <band type="child" name="Child1" height="4" visible-if="not IsEmpty(frxTab.NAME) and frxTab.BETRAG &lt;&gt; 0">
    <richtext name="sAnhang" width="100" height="4" can-grow="true"/>
    <checkbox left="100" width="4" height="4" checked-if="frxTab.BETRAG &gt;= 10"/>
  </band>
  <band type="groupfooter" name="GroupFooter1" height="6">
    <text left="160" width="25" height="5" format=",0.00">[SUM(frxTab.BETRAG, MasterData1)]</text>
    <qrcode left="100" width="20" height="5" zoom="0.8">BCD [COUNT(MasterData1)]</qrcode>
  </band>
  <band type="summary" name="Summe" height="8" print-at-bottom="true">
    <line width="185" frame-width="0.5" color="#000000"/>
    <rect top="1" width="40" height="5" fill="#eeeeee"/>
    <picture name="sLogo" left="125" width="50" height="5" file="logo.png"/>
  </band>
</report>)"),
    QStringLiteral(R"(<report name="LISTE"><page paper="A5" orientation="landscape"/>
<dataset name="frxTab"><field name="NAME"/><field name="ORT"/><field name="SUMME"/></dataset>
<table name="Liste" dataset="frxTab" row-height="5" header-height="6" frame="bottom" font-size="8">
  <column title="Name" field="NAME" width="40"/>
  <column title="Ort" text="[Upper(Trim(frxTab.ORT))], [Copy(frxTab.NAME, 1, 3)]" width="60" word-wrap="false"/>
  <column title="Summe" field="SUMME" width="30" align="right" format=",0.00" sum="true"/>
</table>
<band type="footer" name="F" height="5"><text width="80" height="5">[FormatFloat('0.00', AVG(frxTab.SUMME))] [FormatDateTime('dd.mm.yyyy', Date)]</text></band>
</report>)"),
};

// Pieces that reach the corners of the reader: nesting, numbers that are none, names and
// elements it does not know, XML that is broken.
const QStringList Pieces{
    QStringLiteral("("), QStringLiteral(")"), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("[["),
    QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-1e308"), QStringLiteral("1e308"),
    QStringLiteral("99999999999999999999"), QStringLiteral("0.00001"), QStringLiteral("not "), QStringLiteral("-"),
    QStringLiteral(" and "), QStringLiteral(" or "), QStringLiteral("+1"), QStringLiteral("/0"), QStringLiteral("*"),
    QStringLiteral("IIF("), QStringLiteral("SUM("), QStringLiteral("COUNT("), QStringLiteral("Copy("),
    QStringLiteral("FormatFloat("), QStringLiteral(", "), QStringLiteral("frxTab."), QStringLiteral("frxTab.\""),
    QStringLiteral("<frxTab.\"NAME\">"), QStringLiteral("TotalPages"), QStringLiteral("'"), QStringLiteral("\""),
    QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("&amp;"), QStringLiteral("&#0;"), QStringLiteral("&unbekannt;"),
    QStringLiteral("<![CDATA[x]]>"), QStringLiteral("<!-- -->"), QStringLiteral("<text width=\"5\" height=\"5\">[1]</text>"),
    QStringLiteral("</band>"), QStringLiteral("<band type=\"child\" height=\"400\">"), QStringLiteral(" height=\"nan\""),
    QStringLiteral(" left=\"-3\""), QStringLiteral(" width=\"1e9\""), QStringLiteral(" can-grow=\"true\""),
    QStringLiteral(" keep-together=\"true\""), QStringLiteral(" new-page=\"true\""), QStringLiteral(" file=\"../x.png\""),
    QStringLiteral(" format=\"%2.2n\""), QStringLiteral(" format=\"dd.mm.yyyy\""), QStringLiteral("\n"),
    QStringLiteral("ä€\U0001F600"), QString(QChar(0xFFFE)),
};

// Holds the only generator of the definition test: the test's own choices (which seed, how many
// generations) and every edit draw from it in turn, so the whole run follows from the seed.
class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    // A uniform draw from 0 to n-1. For n of zero or less it returns 0 without drawing, which also
    // leaves the sequence unmoved.
    int below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // Applies one or two random edits to its own copy of the text and returns it changed.
    QString mutate(QString text)
    {
        const int steps = 1 + below(2);
        for (int i = 0; i < steps; ++i) {
            // The position runs from 0 to the size, so an insertion can also append at the end;
            // the character change clamps it to the last character instead.
            const int at = below(int(text.size()) + 1);
            switch (below(6)) {
            case 0: // a character changed
                // Only the first character of the piece is used, so "&amp;" contributes '&' and
                // "nan" contributes 'n'. An empty text has no character to change, and the step is
                // skipped.
                if (!text.isEmpty())
                    text[qMin(at, int(text.size()) - 1)] = Pieces[below(int(Pieces.size()))].at(0);
                break;
            case 1: // a piece put in
                text.insert(at, Pieces[below(int(Pieces.size()))]);
                break;
            case 2: // a span taken out
                // QString::remove clips a span that runs past the end, and at the very end it
                // removes nothing.
                text.remove(at, below(40));
                break;
            case 3: // a span doubled
                // mid returns what is there, shorter or empty near the end. It is put back at the
                // same place, so the span then stands twice in a row.
                text.insert(at, text.mid(at, below(60)));
                break;
            case 4: // a piece many times: deep nesting, long chains (past what overflowed the stack)
                // Usually 1 to 600 copies, and one time in ten 1 to 8000. For example "(" repeated
                // 8000 times nests that deep, and the reader must refuse it with an Error rather
                // than fail some other way.
                text.insert(at, Pieces[below(int(Pieces.size()))].repeated(1 + below(below(10) == 0 ? 8000 : 600)));
                break;
            default: // a number somewhere replaced
                // Looks for the first digit at or after the position; with none the step changes
                // nothing. The replacement comes from entries 5 to 9 of Pieces (nan, inf, ±1e308
                // and a twenty-digit integer), values that are no number or do not fit.
                if (const int digit = int(text.indexOf(QRegularExpression(QStringLiteral("\\d")), at)); digit >= 0)
                    text.replace(digit, 1, Pieces[5 + below(5)]);
                break;
            }
        }
        return text;
    }

private:
    std::mt19937 m_random;
};

// Reads the definition and, when it reads, lays it out over one row of each declared dataset.
// True when it was read; a refusal is a qel::Error.
bool readAndLayOut(const QString& text)
{
    // Default-constructed so that it can be assigned inside the try and used after it.
    ReportDefinition definition;
    try {
        // Only qel::Error counts as a refusal. Any other exception leaves this function and is
        // reported by the test as a failed round.
        definition = Report::readDefinition(text, QStringLiteral("FUZZ"));
    } catch (const Error&) {
        return false;
    }
    Report report;
    report.setDefinition(definition);
    std::vector<RecordData> rows;
    rows.reserve(definition.datasets.size());
    for (const DatasetDecl& decl : definition.datasets)
        rows.push_back(Report::declaredRows(decl, true));
    // The addresses are taken only after every row set is in the vector, so no later push_back can
    // move what setDataset was given.
    for (size_t i = 0; i < rows.size(); ++i)
        report.setDataset(definition.datasets[i].name, &rows[i]);
    // The variable the first seed declares. A mutated definition may have lost the declaration,
    // and the value is set all the same.
    report.setVariable(QStringLiteral("JAHR"), qint64(2024));
    // A definition that read counts as read even when preparing it is refused.
    try {
        report.prepareReport();
    } catch (const Error&) {
        // A field or band the data lack is named when the report is prepared.
    }
    return true;
}

// A fixed context for evaluation. The row is ignored. Field 0 gives a text with an umlaut and any
// other field its index times seven (field 2 gives 14). PAGE gives 1, any other name an empty
// Value, and every aggregate 3.
class SomeData final : public EvalContext {
public:
    Value fieldValue(int, int field) const override
    {
        return field == 0 ? Value(QStringLiteral("Müller")) : Value(qint64(field * 7));
    }
    Value variable(const QString& name) const override { return name == u"PAGE" ? Value(qint64(1)) : Value(); }
    Value aggregate(const AggregateCall&) const override { return qint64(3); }
};

// Single tokens for the random sequences. They include an unclosed quote, a lone '@', an unknown
// name and opening calls without their closing bracket.
const QStringList ExpressionTokens{
    QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2.5"), QStringLiteral("99999999999999"),
    QStringLiteral("'Text'"), QStringLiteral("''"), QStringLiteral("frxTab.NAME"), QStringLiteral("frxTab.\"BETRAG\""),
    QStringLiteral("<frxTab.\"NAME\">"), QStringLiteral("Page"), QStringLiteral("TotalPages"), QStringLiteral("Date"),
    QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("="),
    QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral("and"), QStringLiteral("or"),
    QStringLiteral("not"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","), QStringLiteral("IIF("),
    QStringLiteral("SUM("), QStringLiteral("COUNT("), QStringLiteral("MAX("), QStringLiteral("Trim("),
    QStringLiteral("Copy("), QStringLiteral("Length("), QStringLiteral("FormatFloat("), QStringLiteral("FormatDateTime("),
    QStringLiteral("IsEmpty("), QStringLiteral("MasterData1"), QStringLiteral("unbekannt"), QStringLiteral("'"),
    QStringLiteral("\""), QStringLiteral("@"),
};

// An expression after the grammar, `depth` levels at the most.
QString grammatical(std::mt19937& random, int depth)
{
    // Unlike Mutator::below this has no guard for n ≤ 0; every list it is used on here is
    // non-empty.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const QStringList leaves{QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("'Text'"),
                                    QStringLiteral("frxTab.NAME"), QStringLiteral("<frxTab.\"BETRAG\">"),
                                    QStringLiteral("Page"), QStringLiteral("Date"), QStringLiteral("0")};
    static const QStringList operators{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
                                       QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("and"),
                                       QStringLiteral("or")};
    // Depth 0 forces a leaf. Otherwise one call in four stops early with a leaf, which keeps most
    // expressions small while depth bounds the nesting.
    if (depth <= 0 || below(4) == 0)
        return leaves[below(int(leaves.size()))];
    // Each level asks for one less, so the recursion ends at depth 0 at the latest.
    const auto sub = [&] { return grammatical(random, depth - 1); };
    switch (below(7)) {
    // Operands are not matched to their operators, so 'Text' / Date is as likely as 1 + 2.5. Many
    // expressions are well formed yet can be refused when they are evaluated.
    case 0: return sub() + u' ' + operators[below(int(operators.size()))] + u' ' + sub();
    case 1: return QStringLiteral("(") + sub() + u')';
    case 2: return (below(2) ? QStringLiteral("-") : QStringLiteral("not ")) + sub();
    case 3: return QStringLiteral("IIF(%1, %2, %3)").arg(sub(), sub(), sub());
    case 4: return QStringLiteral("Copy(%1, %2, %3)").arg(sub(), sub(), sub());
    case 5: return (below(2) ? QStringLiteral("SUM(") : QStringLiteral("MAX(")) + sub() + u')';
    default: return (below(2) ? QStringLiteral("FormatFloat('0.00', ") : QStringLiteral("Trim(")) + sub() + u')';
    }
}

} // namespace

TEST(ReportFuzz, TheDefinitionReaderReadsOrRefusesEveryChangedDefinition)
{
    // Draws from the same seed as the expression test, but through its own generator.
    Mutator mutator(FuzzSeed);
    int read = 0, refused = 0;
    for (int round = 0; round < DefinitionRounds; ++round) {
        // Each round starts afresh from one of the two seeds, chosen with equal odds; mutations do
        // not accumulate across rounds.
        QString text = Seeds[mutator.below(int(Seeds.size()))];
        // Mostly one change, now and then a change of a change: further from the seeds.
        const int generations = mutator.below(4) == 0 ? 2 + mutator.below(2) : 1;
        for (int g = 0; g < generations; ++g)
            text = mutator.mutate(text);
        // readAndLayOut already turns an Error into a refusal. Anything else derived from
        // std::exception that escapes fails this round only, and the loop goes on.
        try {
            (readAndLayOut(text) ? read : refused)++;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what();
        }
    }
    // Both ways were taken: changed definitions that still read, and refused ones.
    EXPECT_GT(read, DefinitionRounds / 30);
    // Both bars must hold: more than 100 of 3000 changed definitions still read, and more than
    // 1500 are refused. So the mutations neither break everything nor leave everything intact.
    EXPECT_GT(refused, DefinitionRounds / 2);
}

TEST(ReportFuzz, TheExpressionParserCompilesOrRefusesEveryTokenSequence)
{
    // The dataset the field tokens name, with the fields NAME and BETRAG and no rows, since
    // compiling only needs the declaration.
    const RecordData rows = test::makeRows({QStringLiteral("NAME"), QStringLiteral("BETRAG")}, {});
    const std::vector<ReportDataset> datasets{{QStringLiteral("frxTab"), &rows}};
    // The compile scope points at the local datasets vector, which must outlive every compile
    // below. The report name and line go into the messages of refusals.
    CompileScope scope;
    scope.datasets = &datasets;
    scope.report = QStringLiteral("FUZZ");
    scope.line = 1;
    std::mt19937 random(FuzzSeed);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    SomeData data;
    int compiled = 0, refused = 0;
    for (int round = 0; round < ExpressionRounds; ++round) {
        // Half after the grammar, some of those with tokens put in; half tokens at random.
        QStringList tokens;
        // In half of the rounds the text starts from a grammatical expression 1 to 8 levels deep.
        if (below(2) == 0)
            tokens << grammatical(random, 1 + below(8));
        // Without a grammatical start there are 1 to 40 random tokens. With one, a third of the
        // rounds put in 1 to 3 tokens and the rest none; for example a draw of 0 and then 2 puts
        // three tokens around the expression.
        const int length = tokens.isEmpty() ? 1 + below(40) : (below(3) == 0 ? 1 + below(3) : 0);
        for (int i = 0; i < length; ++i) {
            const QString& token = ExpressionTokens[below(int(ExpressionTokens.size()))];
            // Now and then a token many times over: nesting and chains past the limit.
            const QString piece = below(20) == 0 ? (token + u' ').repeated(1 + below(below(5) == 0 ? 8000 : 400)) : token;
            // The piece goes in between list entries, never inside the grammatical string, which
            // stays whole.
            tokens.insert(below(int(tokens.size()) + 1), piece);
        }
        const QString text = tokens.join(u' ');
        try {
            // compiled is counted before evaluation. An Error from evaluate, the queries or the
            // template then also counts as refused, so the two counts together can exceed the
            // rounds.
            const ExprPtr expression = compileExpression(text, scope);
            ++compiled;
            evaluate(*expression, data);
            expressionUsesTotalPages(*expression);
            aggregatesOf(*expression);
            // The same text compiled again as a template by wrapping it in brackets, then
            // evaluated with a numeric format.
            const TextTemplate tpl = compileTemplate(u'[' + text + u']', scope);
            evaluateTemplate(tpl, data, QStringLiteral("%2.2n"));
        } catch (const Error&) {
            ++refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what() << " in " << text.toStdString();
        }
    }
    // More than 1000 of 4000 each way, so the grammatical half really compiles and the random half
    // really gets refused.
    EXPECT_GT(compiled, ExpressionRounds / 4);
    EXPECT_GT(refused, ExpressionRounds / 4);
}
