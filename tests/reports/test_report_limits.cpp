// What a report definition may hold: expressions up to 256 levels deep and 64 KB long, finite
// numbers, sizes and positions within the page, pictures from the report folder only. A
// definition beyond that is refused with its report and line, never crashes the seat that
// reads it.

#include "ReportTestSupport.h"

#include "foundation/core/Error.h"
#include "reports/ReportExpression.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::reports;

namespace {

const QString TooDeep = QStringLiteral("Report T, Zeile 3: Der Ausdruck ist zu tief verschachtelt.");

// The definition with the expression in a text of its title band, on line 3.
QString withExpression(const QString& expression)
{
    return QStringLiteral("<report>\n<band type=\"reporttitle\" name=\"Titel\" height=\"10\">\n"
                          "<text width=\"50\" height=\"5\">[")
         + expression.toHtmlEscaped() + QStringLiteral("]</text>\n</band></report>");
}

// The reader's message for a definition, empty when it reads.
QString refusal(const QString& definition)
{
    // Only Error is caught, so any other exception escapes and fails the test. A null QString is
    // returned when the definition reads, which callers compare with QString().
    try {
        Report::readDefinition(definition, QStringLiteral("T"));
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// Evaluation needs a context. This one has no data: every field and variable is empty and every
// aggregate is 0. That is enough because the nested expressions use only the literal 1, and only
// the sum chain's value is checked.
class NoData final : public EvalContext {
public:
    Value fieldValue(int, int) const override { return {}; }
    Value variable(const QString&) const override { return {}; }
    Value aggregate(const AggregateCall&) const override { return qint64(0); }
};

// An expression of `levels` nested operators, calls or parentheses around the number 1: a
// tree of levels + 1.
struct Nesting {
    // Used as the trace label, and also to pick out the one kind whose evaluated value is
    // compared.
    const char* kind;
    // Builds the expression for a given number of levels. For example, parentheses with 2 levels
    // give "((1))" and the sum chain with 2 gives "1+1+1", two operators over three leaves.
    std::function<QString(int levels)> build;
};

QString repeated(const QString& piece, int times)
{
    return piece.repeated(times);
}

// The order is relied on by the crash test, which takes entries by index: 0 parentheses, 1 IIF, 2
// the sum chain, 4 unary minus, 5 not.
const Nesting Nestings[] = {
    {"parentheses", [](int n) { return repeated(QStringLiteral("("), n) + u'1' + repeated(QStringLiteral(")"), n); }},
    {"IIF", [](int n) { return repeated(QStringLiteral("IIF(1, "), n) + u'1' + repeated(QStringLiteral(", 0)"), n); }},
    {"1+1+...", [](int n) { return u'1' + repeated(QStringLiteral("+1"), n); }},
    {"and", [](int n) { return u'1' + repeated(QStringLiteral(" and 1"), n); }},
    {"unary minus", [](int n) { return repeated(QStringLiteral("-"), n) + u'1'; }},
    {"not", [](int n) { return repeated(QStringLiteral("not "), n) + u'1'; }},
    {"SUM", [](int n) { return repeated(QStringLiteral("SUM("), n) + u'1' + repeated(QStringLiteral(")"), n); }},
};

} // namespace

TEST(ReportLimits, EachKindOfNestingReadsUpTo256LevelsAndIsRefusedBeyond)
{
    // Report and line are set so that an error from compileExpression carries the same "Report T,
    // Zeile 3" prefix as an error from reading a whole definition, letting both be compared with
    // TooDeep.
    CompileScope scope;
    scope.report = QStringLiteral("T");
    scope.line = 3;
    for (const Nesting& nesting : Nestings) {
        SCOPED_TRACE(nesting.kind);
        // 255 levels give a tree 256 deep, the deepest that must still compile.
        const ExprPtr deepest = compileExpression(nesting.build(255), scope);
        ASSERT_TRUE(deepest);
        NoData data;
        const Value value = evaluate(*deepest, data);
        // The chain of 255 "+1" after the first 1 holds 256 ones. An evaluated result of 256 shows
        // that the deepest accepted tree is evaluated in full, not only parsed.
        if (std::string(nesting.kind) == "1+1+...") {
            EXPECT_EQ(value.toInt64(), 256);
        }
        // The same expression inside a complete definition must read as well, so the reader and
        // the compiler share one limit.
        EXPECT_EQ(refusal(withExpression(nesting.build(255))), QString());
        try {
            // 256 levels make a tree 257 deep, one past the limit. ADD_FAILURE rather than an
            // assertion lets the loop go on to the remaining kinds.
            compileExpression(nesting.build(256), scope);
            ADD_FAILURE() << "257 levels were read";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), TooDeep);
        }
        EXPECT_EQ(refusal(withExpression(nesting.build(256))), TooDeep);
    }
}

// The definitions that overflowed the stack of every seat that read them (10 KB and more).
TEST(ReportLimits, DefinitionsThatCrashedAreRefusedWithReportAndLine)
{
    // Each case is far past the limits. The last is a single quoted literal of 70 × 1024 = 71,680
    // characters with no nesting at all. It is over the 64 KB length, and the test expects it to
    // get the same message as the deep cases.
    const std::pair<const char*, QString> cases[] = {
        {"5,000 parentheses", Nestings[0].build(5000)},
        {"5,000 IIF", Nestings[1].build(5000)},
        {"50,000 terms", Nestings[2].build(50000)},
        {"100,000 unary minus", Nestings[4].build(100000)},
        {"100,000 not", Nestings[5].build(100000)},
        {"a text of 70 KB", u'\'' + QString(70 * 1024, u'x') + u'\''},
    };
    for (const auto& [what, expression] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(refusal(withExpression(expression)), TooDeep);
        // The same in a band's condition and visibility, and in a check box.
        for (const QString& definition :
             {QStringLiteral("<report><dataset name=\"frxTab\"><field name=\"A\"/></dataset>\n\n"
                             "<band type=\"groupheader\" name=\"G\" height=\"5\" condition=\"%1\"/>"
                             "<band type=\"masterdata\" name=\"M\" dataset=\"frxTab\" height=\"5\"/></report>"),
              QStringLiteral("<report>\n\n<band type=\"summary\" name=\"S\" height=\"5\" visible-if=\"%1\"/></report>"),
              QStringLiteral("<report>\n<band type=\"summary\" name=\"S\" height=\"5\">\n"
                             "<checkbox width=\"5\" height=\"5\" checked-if=\"%1\"/></band></report>")})
            EXPECT_EQ(refusal(definition.arg(expression.toHtmlEscaped())), TooDeep);
    }
}

TEST(ReportLimits, NumbersAreFiniteAndSizesStayWithinThePage)
{
    const QString band = QStringLiteral("<report>%1\n<band type=\"summary\" name=\"S\" height=\"%2\">\n%3</band></report>");
    const QString page = QStringLiteral("<page %1/>");
    struct Case {
        QString definition;
        const char* message;
    };
    const Case cases[] = {
        {band.arg(QString(), QStringLiteral("nan"), QString()), "Zeile 2: Der Wert \"nan\" von height ist keine Zahl."},
        {band.arg(QString(), QStringLiteral("inf"), QString()), "Zeile 2: Der Wert \"inf\" von height ist keine Zahl."},
        {band.arg(QString(), QStringLiteral("-inf"), QString()), "Zeile 2: Der Wert \"-inf\" von height ist keine Zahl."},
        {band.arg(QString(), QStringLiteral("1e308"), QString()),
         "Zeile 2: Das Band S ist höher als der Druckbereich (1e+308 mm, Höhe des Druckbereichs 277 mm)."},
        {band.arg(QString(), QStringLiteral("5"), QStringLiteral("<text width=\"nan\" height=\"5\">A</text>")),
         "Zeile 3: Der Wert \"nan\" von width ist keine Zahl."},
        {band.arg(QString(), QStringLiteral("5"), QStringLiteral("<text width=\"5\" height=\"5\" font-size=\"NaN\">A</text>")),
         "Zeile 3: Der Wert \"NaN\" von font-size ist keine Zahl."},
        {band.arg(QString(), QStringLiteral("5"), QStringLiteral("<qrcode width=\"5\" height=\"5\" zoom=\"nan\">A</qrcode>")),
         "Zeile 3: Der Wert \"nan\" von zoom ist keine Zahl."},
        {band.arg(QString(), QStringLiteral("5"), QStringLiteral("<text left=\"-1e300\" width=\"5\" height=\"5\">A</text>")),
         "Zeile 3: Die Lage von <text> (left, top) darf nicht negativ sein."},
        {band.arg(QString(), QStringLiteral("5"), QStringLiteral("<text name=\"A\" top=\"1e300\" width=\"5\" height=\"5\">A</text>")),
         "Zeile 3: Das Objekt A ragt über den unteren Rand hinaus (1e+300 mm, Höhe des Druckbereichs 277 mm)."},
        {band.arg(QString(), QStringLiteral("5"), QStringLiteral("<line name=\"L\" width=\"5\" frame-width=\"1e300\"/>")),
         "Zeile 3: Die Rahmenbreite von L ist größer als der Druckbereich."},
        {band.arg(page.arg(QStringLiteral("width=\"1e300\"")), QStringLiteral("5"), QString()),
         "Zeile 1: Das Papier darf höchstens 2000 mm lang und breit sein."},
        {band.arg(page.arg(QStringLiteral("left=\"nan\"")), QStringLiteral("5"), QString()),
         "Zeile 1: Der Wert \"nan\" von left ist keine Zahl."},
        {QStringLiteral("<report>\n<table name=\"L\" dataset=\"frxTab\" row-height=\"inf\">"
                        "<column title=\"A\" text=\"x\" width=\"10\"/></table></report>"),
         "Zeile 2: Der Wert \"inf\" von row-height ist keine Zahl."},
        {QStringLiteral("<report>\n<table name=\"L\" dataset=\"frxTab\" left=\"-5\">"
                        "<column title=\"A\" text=\"x\" width=\"10\"/></table></report>"),
         "Zeile 2: Die Lage der Tabelle L (left) darf nicht negativ sein."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition.toStdString());
        // Each expected message is the case's text prefixed with "Report T, ". The texts hold
        // umlauts, so they are decoded from UTF-8.
        EXPECT_EQ(refusal(c.definition), QStringLiteral("Report T, ") + QString::fromUtf8(c.message));
    }
    // The largest that fits still reads: a band of the whole printable height, an object in the
    // last millimetre.
    EXPECT_EQ(refusal(band.arg(QString(), QStringLiteral("277"),
                               QStringLiteral("<text top=\"276\" left=\"189\" width=\"1\" height=\"1\">A</text>"))),
              QString());
}

// A picture of a definition comes from the report folder: a path out of it is refused when the
// definition is read, a link out of it when the report is printed. The logo the program sets
// by name is not a file of the definition.
TEST(ReportLimits, PicturesComeFromTheReportFolderOnly)
{
    const QString picture = QStringLiteral("<report>\n<band type=\"summary\" name=\"S\" height=\"30\">\n"
                                           "<picture name=\"sLogo\" width=\"20\" height=\"20\" file=\"%1\"/></band></report>");
    // Each path leaves the folder, through parent steps, an absolute path, a bare "..", or a step
    // into "bilder" followed by two steps up. These are refused while reading, before any folder
    // is known, so the check works on the text of the path alone.
    for (const char* outside : {"../../../../etc/shadow", "/etc/passwd", "..", "bilder/../../geheim.png"})
        EXPECT_EQ(refusal(picture.arg(QString::fromUtf8(outside))),
                  QStringLiteral("Report T, Zeile 3: Die Bilddatei \"%1\" liegt außerhalb des Reportordners.")
                      .arg(QString::fromUtf8(outside)))
            << outside;

    // The report folder FREPORTS is made inside a temporary home. geheim.png lies beside the
    // folder, outside it, and verweis.png is a link inside the folder that points at it.
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("FREPORTS"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/bilder")));
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/bilder/logo.png")));
    ASSERT_TRUE(image.save(home.filePath(QStringLiteral("geheim.png"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("geheim.png")), folder + QStringLiteral("/verweis.png")));

    // Each call loads the definition, then sets the base folder, then prepares. A link can only be
    // caught at this last step, because its plain name passed the read-time check.
    const auto printed = [&](const QString& file) {
        Report report;
        report.loadFromText(picture.arg(file), QStringLiteral("T"));
        report.setBaseFolder(folder);
        return report.prepare();
    };
    // The second path leaves "bilder" and comes back into it. It is accepted, which shows the
    // check judges where the path ends up, not whether it contains "..".
    for (const QString& inside : {QStringLiteral("bilder/logo.png"), QStringLiteral("bilder/../bilder/logo.png")}) {
        const PreparedReport pages = printed(inside);
        ASSERT_EQ(pages.pageCount(), 1);
        bool shown = false;
        // The picture counts as shown if any item on the first page carries a non-null image.
        for (const PreparedItem& item : pages.pages[0].items)
            shown = shown || !item.image.isNull();
        EXPECT_TRUE(shown) << inside.toStdString();
    }
    // The link's target is outside the folder, so preparing must throw the same message that a
    // path refused at read time gets.
    try {
        printed(QStringLiteral("verweis.png"));
        ADD_FAILURE() << "a link out of the report folder was followed";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Report T, Zeile 3: Die Bilddatei \"verweis.png\" liegt außerhalb des Reportordners."));
    }
    // A missing file leaves the picture empty, as before.
    EXPECT_EQ(printed(QStringLiteral("fehlt.png")).pageCount(), 1);
}
