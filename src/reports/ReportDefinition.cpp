/*
 * Reads the XML text of a report definition into a ReportDefinition and offers lookups on the
 * result. A private Parser walks a QXmlStreamReader once from the root <report>. Each child
 * element (page, dataset, variable, band, table) has its own reader that first refuses unknown
 * attributes, then converts and range-checks values, and fails with an Error naming the report and
 * the line. A <table> is expanded into ordinary bands. After reading, checkNames checks that names
 * are unique, that references between bands resolve and that bands and objects fit the printable
 * area.
 */
#include "reports/ReportDefinition.h"

#include "foundation/core/Error.h"

#include "reports/ReportFormat.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace qel::reports {

// Landscape swaps the paper sides, e.g. A4 landscape with 10 mm margins on each side gives 297 -
// 20 = 277 mm.
double ReportDefinition::printableWidth() const
{
    const double paper = page.landscape ? page.paperHeight : page.paperWidth;
    return paper - page.left - page.right;
}

double ReportDefinition::printableHeight() const
{
    const double paper = page.landscape ? page.paperWidth : page.paperHeight;
    return paper - page.top - page.bottom;
}

BandDef* ReportDefinition::findBand(const QString& bandName)
{
    for (BandDef& band : bands)
        if (band.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &band;
    return nullptr;
}

const BandDef* ReportDefinition::findBand(const QString& bandName) const
{
    // The const overload reuses the non-const search, which does not change the bands.
    return const_cast<ReportDefinition*>(this)->findBand(bandName);
}

// Searches band by band in definition order and returns the first case-insensitive match;
// checkNames refuses duplicate object names, so a parsed definition has at most one.
ObjectDef* ReportDefinition::findObject(const QString& objectName)
{
    for (BandDef& band : bands)
        for (ObjectDef& object : band.objects)
            if (object.name.compare(objectName, Qt::CaseInsensitive) == 0)
                return &object;
    return nullptr;
}

std::vector<ObjectDef*> ReportDefinition::allObjects()
{
    std::vector<ObjectDef*> result;
    for (BandDef& band : bands)
        for (ObjectDef& object : band.objects)
            result.push_back(&object);
    return result;
}

// The German message for a picture path outside the report folder; readObject fails with it.
QString pictureOutsideMessage(const QString& file)
{
    return QStringLiteral("Die Bilddatei \"%1\" liegt außerhalb des Reportordners.").arg(file);
}

namespace {

using Names = std::initializer_list<const char*>;

// The longest side of any paper a definition may ask for (A0 is 1189 mm).
constexpr double MaxPaperLength = 2000;

// Attribute groups that objectAttributes, readPage and readTable combine into the lists passed to
// allow().
const Names FontAttributes{"font-family", "font-size", "bold", "italic", "underline"};
const Names BoxAttributes{"name", "left", "top", "width", "height", "visible"};
const Names TextAttributes{"align", "valign", "word-wrap", "can-grow", "can-shrink", "frame", "frame-width", "color", "fill"};

// The attributes each band type takes besides type, name, height, visible and visible-if.
QStringList bandAttributes(BandKind kind)
{
    // Each list is what allow() accepts on top of the common band attributes. readBand reads every
    // band attribute whatever the kind, but a refused one never reaches it, so e.g. dataset on a
    // column header is an error.
    switch (kind) {
    case BandKind::ReportTitle: return {};
    case BandKind::PageHeader:
    case BandKind::PageFooter: return {QStringLiteral("print-on")};
    case BandKind::ColumnHeader: return {QStringLiteral("reprint")};
    case BandKind::GroupHeader:
        return {QStringLiteral("condition"), QStringLiteral("new-page"), QStringLiteral("reset-page-numbers"),
                QStringLiteral("reprint"), QStringLiteral("keep-together")};
    case BandKind::MasterData:
        return {QStringLiteral("dataset"), QStringLiteral("new-page"), QStringLiteral("keep-together")};
    case BandKind::Child: return {QStringLiteral("parent"), QStringLiteral("keep-together")};
    case BandKind::GroupFooter:
        return {QStringLiteral("group"), QStringLiteral("keep-together"), QStringLiteral("print-at-bottom")};
    case BandKind::Footer:
    case BandKind::Summary: return {QStringLiteral("keep-together"), QStringLiteral("print-at-bottom")};
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QStringList objectAttributes(ObjectKind kind)
{
    QStringList names;
    auto add = [&names](Names list) {
        for (const char* n : list)
            names << QString::fromLatin1(n);
    };
    // Every kind takes the box attributes and the switch adds its own, e.g. a line takes only
    // frame-width and color besides its box.
    add(BoxAttributes);
    switch (kind) {
    case ObjectKind::Text:
        add(FontAttributes);
        add(TextAttributes);
        add({"format", "decimals-field", "hide-zero"});
        break;
    case ObjectKind::RichText:
        add(FontAttributes);
        add(TextAttributes);
        add({"field"});
        break;
    case ObjectKind::Picture: add({"file", "field", "frame", "frame-width", "color", "fill"}); break;
    case ObjectKind::QrCode: add({"field", "zoom"}); break;
    case ObjectKind::Line: add({"frame-width", "color"}); break;
    case ObjectKind::Rect: add({"frame-width", "color", "fill"}); break;
    case ObjectKind::CheckBox: add({"field", "checked-if", "frame-width", "color"}); break;
    }
    return names;
}

class Parser {
public:
    Parser(const QString& text, const QString& reportName) : m_xml(text), m_report(reportName) {}

    ReportDefinition run()
    {
        ReportDefinition def;
        def.name = m_report;
        // Skips the prolog, comments and whitespace up to the first start element; a text that is
        // empty or holds only comments fails here.
        if (!nextElement())
            fail(QStringLiteral("Die Definition ist leer."));
        if (m_xml.name() != u"report")
            fail(QStringLiteral("Das Wurzelelement muss <report> sein, nicht <%1>.").arg(m_xml.name()));
        // The root's name attribute replaces the caller's name here, though Report::readDefinition
        // sets the caller's name back when that is not empty; title defaults to empty.
        allow({QStringLiteral("name"), QStringLiteral("title")});
        if (has(QStringLiteral("name")))
            def.name = attr(QStringLiteral("name"));
        def.title = attr(QStringLiteral("title"));
        bool pageRead = false;
        // readNextStartElement returns false both at </report> and on an error, so the error check
        // after the loop tells the two apart.
        while (m_xml.readNextStartElement()) {
            const auto tag = m_xml.name();
            if (tag == u"page") {
                // Only one page is allowed; datasets, variables, bands and tables may repeat, and
                // bands keep document order, table bands included.
                if (pageRead)
                    fail(QStringLiteral("Die Definition hat mehr als ein <page>."));
                pageRead = true;
                readPage(def.page);
            } else if (tag == u"dataset") {
                readDataset(def);
            } else if (tag == u"variable") {
                readVariable(def);
            } else if (tag == u"band") {
                def.bands.push_back(readBand());
            } else if (tag == u"table") {
                readTable(def);
            } else {
                fail(QStringLiteral("Unbekanntes Element <%1>.").arg(tag));
            }
        }
        if (m_xml.hasError())
            failXml();
        // Nothing but blanks and comments may follow the report.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                fail(QStringLiteral("Nach </report> folgt noch <%1>.").arg(m_xml.name()));
        }
        if (m_xml.hasError())
            failXml();
        // Runs only after the whole text is read, so a child band may name a parent that comes
        // later in the text.
        checkNames(def);
        return def;
    }

private:
    // Every failure goes through here, so each message reads "Report <name>, Zeile <n>: ..."; line
    // -1 means the reader's current line, and other callers pass the line an element started on.
    [[noreturn]] void fail(const QString& message, qint64 line = -1) const
    {
        throw Error(QStringLiteral("Report %1, Zeile %2: %3")
                        .arg(m_report)
                        .arg(line >= 0 ? line : m_xml.lineNumber())
                        .arg(message));
    }
    [[noreturn]] void failXml() const
    {
        fail(QStringLiteral("Die Definition ist kein gültiges XML (%1).").arg(m_xml.errorString()));
    }

    // True on a start element, false at the end of the text; a parse error fails instead of
    // returning false.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
        }
        if (m_xml.hasError())
            failXml();
        return false;
    }

    // Refuses every attribute of the current element that is not in `allowed`.
    void allow(const QStringList& allowed) const
    {
        // Attributes are compared by qualified name, so a prefixed attribute such as x:name is
        // refused even where name is allowed.
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            const QString name = a.qualifiedName().toString();
            if (!allowed.contains(name))
                fail(QStringLiteral("Das Attribut \"%1\" ist bei <%2> unbekannt.").arg(name, m_xml.name()));
        }
    }

    // An element that holds nothing (no text, no elements).
    void expectEmpty()
    {
        // The tag is copied first because m_xml.name() changes as the reader moves on.
        const QString tag = m_xml.name().toString();
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            // The first end element is this element's own, since any child start has already
            // failed.
            if (m_xml.isEndElement())
                return;
            if (m_xml.isStartElement())
                fail(QStringLiteral("<%1> darf keine Elemente enthalten, nicht <%2>.").arg(tag, m_xml.name()));
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                fail(QStringLiteral("<%1> darf keinen Text enthalten.").arg(tag));
        }
        if (m_xml.hasError())
            failXml();
    }

    // An absent attribute reads as an empty string, so attr alone cannot tell missing from empty;
    // has() does.
    QString attr(const QString& key) const { return m_xml.attributes().value(key).toString(); }
    bool has(const QString& key) const { return m_xml.attributes().hasAttribute(key); }

    double number(const QString& key, double fallback) const
    {
        // An absent attribute yields the fallback; a present one that is empty or not a plain
        // number fails, e.g. width="" or width="10mm".
        if (!has(key))
            return fallback;
        bool ok = false;
        const double v = attr(key).trimmed().toDouble(&ok);
        // "nan" and "inf" read as numbers, but no length or size may be one.
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("Der Wert \"%1\" von %2 ist keine Zahl.").arg(attr(key), key));
        return v;
    }

    bool flag(const QString& key, bool fallback) const
    {
        if (!has(key))
            return fallback;
        const QString v = attr(key).trimmed();
        if (v == u"true")
            return true;
        if (v == u"false")
            return false;
        // Only the exact lower-case words true and false pass after trimming; "True" or "1" fail.
        // fail does not return, so the function needs no return here.
        fail(QStringLiteral("Der Wert \"%1\" von %2 ist weder true noch false.").arg(attr(key), key));
    }

    // One of the listed words (lower case); empty when the attribute is missing.
    QString choice(const QString& key, const QStringList& words, const QString& what) const
    {
        if (!has(key))
            return {};
        const QString v = attr(key).trimmed();
        // The comparison is case-sensitive, e.g. paper="a4" fails because only "A4" is listed.
        if (!words.contains(v))
            fail(QStringLiteral("%1 \"%2\" ist unbekannt (erlaubt: %3).").arg(what, v, words.join(QStringLiteral(", "))));
        return v;
    }

    // -1 means not given, 0 false, 1 true; readTable uses -1 to tell a column's own font flag from
    // the table's.
    int tristate(const QString& key) const { return has(key) ? int(flag(key, false)) : -1; }

    void readFont(FontDef& font) const
    {
        if (has(QStringLiteral("font-family"))) {
            font.family = attr(QStringLiteral("font-family")).trimmed();
            if (font.family.isEmpty())
                fail(QStringLiteral("font-family darf nicht leer sein."));
        }
        // An absent font-size keeps whatever size the font held, while a given size must lie in
        // (0, 200]; so font-size="0" fails, though a 0 already in the font passes.
        font.size = number(QStringLiteral("font-size"), font.size);
        if (font.size < 0 || font.size > 200 || (has(QStringLiteral("font-size")) && font.size == 0))
            fail(QStringLiteral("Die Schriftgröße %1 ist ungültig.").arg(font.size));
        // Each flag is written only when given, so a missing one leaves the font's value in place.
        if (has(QStringLiteral("bold")))
            font.bold = tristate(QStringLiteral("bold"));
        if (has(QStringLiteral("italic")))
            font.italic = tristate(QStringLiteral("italic"));
        if (has(QStringLiteral("underline")))
            font.underline = tristate(QStringLiteral("underline"));
    }

    static QStringList names(Names list)
    {
        QStringList out;
        for (const char* n : list)
            out << QString::fromLatin1(n);
        return out;
    }

    void readPage(PageDef& page)
    {
        allow(names({"paper", "width", "height", "orientation", "left", "right", "top", "bottom"}) + names(FontAttributes));
        const QString paper = choice(QStringLiteral("paper"), {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A3"),
                                                              QStringLiteral("LETTER")},
                                     QStringLiteral("Das Papierformat"));
        // The named format sets both sides first and width and height then override either, e.g.
        // paper="A5" width="150" gives 150 x 210 mm; an absent paper means A4.
        if (paper == u"A4" || paper.isEmpty()) {
            page.paperWidth = 210;
            page.paperHeight = 297;
        } else if (paper == u"A5") {
            page.paperWidth = 148;
            page.paperHeight = 210;
        } else if (paper == u"A3") {
            page.paperWidth = 297;
            page.paperHeight = 420;
        } else if (paper == u"LETTER") {
            page.paperWidth = 215.9;
            page.paperHeight = 279.4;
        }
        page.paperWidth = number(QStringLiteral("width"), page.paperWidth);
        page.paperHeight = number(QStringLiteral("height"), page.paperHeight);
        // Anything but landscape, an absent attribute included, is portrait.
        page.landscape = choice(QStringLiteral("orientation"), {QStringLiteral("portrait"), QStringLiteral("landscape")},
                                QStringLiteral("Die Ausrichtung"))
                         == u"landscape";
        page.left = number(QStringLiteral("left"), page.left);
        page.right = number(QStringLiteral("right"), page.right);
        page.top = number(QStringLiteral("top"), page.top);
        page.bottom = number(QStringLiteral("bottom"), page.bottom);
        readFont(page.font);
        if (page.paperWidth <= 0 || page.paperHeight <= 0 || page.left < 0 || page.right < 0 || page.top < 0
            || page.bottom < 0)
            fail(QStringLiteral("Papiergröße und Ränder müssen positiv sein."));
        // Margins are checked against the sides as they lie on the page, e.g. A4 landscape with
        // left=150 and right=150 fails because 300 >= 297.
        const double w = page.landscape ? page.paperHeight : page.paperWidth;
        const double h = page.landscape ? page.paperWidth : page.paperHeight;
        if (page.left + page.right >= w || page.top + page.bottom >= h)
            fail(QStringLiteral("Die Ränder sind größer als das Papier."));
        if (w > MaxPaperLength || h > MaxPaperLength)
            fail(QStringLiteral("Das Papier darf höchstens %1 mm lang und breit sein.").arg(MaxPaperLength));
        // <page> holds neither children nor text; expectEmpty consumes everything through </page>.
        expectEmpty();
    }

    static bool validName(const QString& name)
    {
        // A name starts with a letter or underscore and holds only ASCII letters, digits and
        // underscores, e.g. frxTab1 passes while 1Tab, Mitglied-Nr and the empty name fail.
        static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        return pattern.match(name).hasMatch();
    }

    void readDataset(ReportDefinition& def)
    {
        allow({QStringLiteral("name")});
        DatasetDecl decl;
        decl.line = int(m_xml.lineNumber());
        decl.name = attr(QStringLiteral("name")).trimmed();
        if (!validName(decl.name))
            fail(QStringLiteral("Der Name der Datenquelle \"%1\" ist ungültig.").arg(decl.name));
        // Duplicates are found ignoring case, matching how Report keys datasets by upper-case
        // name.
        for (const DatasetDecl& other : def.datasets)
            if (other.name.compare(decl.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("Die Datenquelle %1 ist doppelt deklariert.").arg(decl.name));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"field")
                fail(QStringLiteral("In <dataset> sind nur <field>-Elemente erlaubt, nicht <%1>.").arg(m_xml.name()));
            allow({QStringLiteral("name")});
            DatasetDecl::Field field{attr(QStringLiteral("name")).trimmed(), int(m_xml.lineNumber())};
            if (!validName(field.name))
                fail(QStringLiteral("Der Feldname \"%1\" ist ungültig.").arg(field.name));
            for (const DatasetDecl::Field& other : decl.fields)
                if (other.name.compare(field.name, Qt::CaseInsensitive) == 0)
                    fail(QStringLiteral("Das Feld %1.%2 ist doppelt deklariert.").arg(decl.name, field.name));
            decl.fields.push_back(field);
            // Consumes through </field>, so the next readNextStartElement moves on to the
            // following sibling.
            expectEmpty();
        }
        if (m_xml.hasError())
            failXml();
        def.datasets.push_back(std::move(decl));
    }

    void readVariable(ReportDefinition& def)
    {
        allow({QStringLiteral("name")});
        const QString name = attr(QStringLiteral("name")).trimmed();
        if (!validName(name))
            fail(QStringLiteral("Der Variablenname \"%1\" ist ungültig.").arg(name));
        static const QStringList builtIns{QStringLiteral("PAGE"), QStringLiteral("TOTALPAGES"), QStringLiteral("DATE"),
                                          QStringLiteral("TIME"), QStringLiteral("LINE")};
        // Variables are stored upper case and may neither repeat, whatever the case, nor reuse a
        // built-in name such as Page or Date.
        if (builtIns.contains(name.toUpper()) || def.variables.contains(name.toUpper()))
            fail(QStringLiteral("Die Variable %1 ist schon bekannt.").arg(name));
        def.variables << name.toUpper();
        expectEmpty();
    }

    static bool bandKind(const QString& type, BandKind& kind)
    {
        static const QHash<QString, BandKind> kinds{
            {QStringLiteral("reporttitle"), BandKind::ReportTitle},
            {QStringLiteral("pageheader"), BandKind::PageHeader},
            {QStringLiteral("pagefooter"), BandKind::PageFooter},
            {QStringLiteral("columnheader"), BandKind::ColumnHeader},
            {QStringLiteral("groupheader"), BandKind::GroupHeader},
            {QStringLiteral("masterdata"), BandKind::MasterData},
            {QStringLiteral("child"), BandKind::Child},
            {QStringLiteral("groupfooter"), BandKind::GroupFooter},
            {QStringLiteral("footer"), BandKind::Footer},
            {QStringLiteral("summary"), BandKind::Summary},
        };
        // Band types match case-sensitively in lower case, e.g. type="MasterData" is unknown.
        auto it = kinds.find(type);
        if (it == kinds.end())
            return false;
        kind = *it;
        return true;
    }

    BandDef readBand()
    {
        BandDef band;
        band.line = int(m_xml.lineNumber());
        // The type is read before allow(), because it decides which attributes are allowed.
        const QString type = attr(QStringLiteral("type"));
        if (!bandKind(type, band.kind))
            fail(QStringLiteral("Unbekannter Bandtyp \"%1\".").arg(type));
        allow(names({"type", "name", "height", "visible", "visible-if"}) + bandAttributes(band.kind));
        band.name = attr(QStringLiteral("name"));
        // A band may be unnamed; checkNames then leaves it out of the duplicate check.
        if (!band.name.isEmpty() && !validName(band.name))
            fail(QStringLiteral("Der Bandname \"%1\" ist ungültig.").arg(band.name));
        band.height = number(QStringLiteral("height"), 0);
        if (band.height < 0)
            fail(QStringLiteral("Die Bandhöhe darf nicht negativ sein."));
        band.visible = flag(QStringLiteral("visible"), true);
        band.visibleIf = attr(QStringLiteral("visible-if"));
        const QString printOn = choice(QStringLiteral("print-on"), {QStringLiteral("all"), QStringLiteral("first"),
                                                                    QStringLiteral("notfirst")},
                                       QStringLiteral("print-on"));
        band.printOn = printOn == u"first" ? PrintOn::First : printOn == u"notfirst" ? PrintOn::NotFirst : PrintOn::All;
        // Column headers reprint on each new page unless reprint="false"; the other kinds do not
        // by default.
        band.reprintOnNewPage = flag(QStringLiteral("reprint"), band.kind == BandKind::ColumnHeader);
        band.dataset = attr(QStringLiteral("dataset"));
        band.condition = attr(QStringLiteral("condition"));
        band.startNewPage = flag(QStringLiteral("new-page"), false);
        band.resetPageNumbers = flag(QStringLiteral("reset-page-numbers"), false);
        band.group = attr(QStringLiteral("group"));
        band.parent = attr(QStringLiteral("parent"));
        band.keepTogether = flag(QStringLiteral("keep-together"), false);
        band.printAtBottom = flag(QStringLiteral("print-at-bottom"), false);
        // A master data band must name a dataset and a group header a non-blank condition; other
        // kinds need neither.
        if (band.kind == BandKind::MasterData && band.dataset.isEmpty())
            fail(QStringLiteral("Das Datenband %1 nennt keine Datenquelle (dataset).").arg(band.name));
        if (band.kind == BandKind::GroupHeader && band.condition.trimmed().isEmpty())
            fail(QStringLiteral("Der Gruppenkopf %1 hat keine Bedingung (condition).").arg(band.name));
        // Every child element of a band is read as an object, and readObject consumes it through
        // its end tag.
        while (m_xml.readNextStartElement())
            band.objects.push_back(readObject());
        if (m_xml.hasError())
            failXml();
        return band;
    }

    static bool objectKind(const QString& tag, ObjectKind& kind)
    {
        static const QHash<QString, ObjectKind> kinds{
            {QStringLiteral("text"), ObjectKind::Text},       {QStringLiteral("picture"), ObjectKind::Picture},
            {QStringLiteral("richtext"), ObjectKind::RichText}, {QStringLiteral("qrcode"), ObjectKind::QrCode},
            {QStringLiteral("line"), ObjectKind::Line},       {QStringLiteral("rect"), ObjectKind::Rect},
            {QStringLiteral("checkbox"), ObjectKind::CheckBox},
        };
        // Tags are matched as written, lower case only.
        auto it = kinds.find(tag);
        if (it == kinds.end())
            return false;
        kind = *it;
        return true;
    }

    // Reads the attributes an object may have (allow() has refused the others).
    void readCommon(ObjectDef& object)
    {
        // Reads every attribute any kind might have; those allow() refused are absent and fall
        // back to defaults, so one reader serves all object kinds and table columns alike.
        object.name = attr(QStringLiteral("name"));
        if (!object.name.isEmpty() && !validName(object.name))
            fail(QStringLiteral("Der Objektname \"%1\" ist ungültig.").arg(object.name));
        object.left = number(QStringLiteral("left"), 0);
        object.top = number(QStringLiteral("top"), 0);
        object.width = number(QStringLiteral("width"), 0);
        object.height = number(QStringLiteral("height"), 0);
        if (object.width < 0 || object.height < 0)
            fail(QStringLiteral("Breite und Höhe von %1 dürfen nicht negativ sein.").arg(object.name));
        // An unnamed object is named by its tag in this message, e.g. <line>.
        if (object.left < 0 || object.top < 0)
            fail(QStringLiteral("Die Lage von %1 (left, top) darf nicht negativ sein.")
                     .arg(object.name.isEmpty() ? QStringLiteral("<%1>").arg(kindName(object.kind)) : object.name));
        object.visible = flag(QStringLiteral("visible"), true);
        readFont(object.font);
        const QString align = choice(QStringLiteral("align"), {QStringLiteral("left"), QStringLiteral("center"),
                                                               QStringLiteral("right"), QStringLiteral("justify")},
                                     QStringLiteral("Die Ausrichtung"));
        object.align = align == u"center" ? Align::Center
                     : align == u"right"  ? Align::Right
                     : align == u"justify" ? Align::Justify
                                          : Align::Left;
        const QString valign = choice(QStringLiteral("valign"), {QStringLiteral("top"), QStringLiteral("center"),
                                                                 QStringLiteral("bottom")},
                                      QStringLiteral("Die vertikale Ausrichtung"));
        object.valign = valign == u"center" ? VAlign::Center : valign == u"bottom" ? VAlign::Bottom : VAlign::Top;
        object.wordWrap = flag(QStringLiteral("word-wrap"), true);
        object.canGrow = flag(QStringLiteral("can-grow"), false);
        object.canShrink = flag(QStringLiteral("can-shrink"), false);
        object.hideZero = flag(QStringLiteral("hide-zero"), false);
        object.frame = frame(QStringLiteral("frame"));
        // An absent frame-width keeps the ObjectDef default.
        object.frameWidth = number(QStringLiteral("frame-width"), object.frameWidth);
        if (object.frameWidth < 0)
            fail(QStringLiteral("frame-width darf nicht negativ sein."));
        if (has(QStringLiteral("color")))
            object.color = colour(QStringLiteral("color"));
        if (has(QStringLiteral("fill")))
            object.fill = colour(QStringLiteral("fill"));
        object.field = attr(QStringLiteral("field"));
        object.format = attr(QStringLiteral("format"));
        // Every format, the empty one of an object without format included, must pass
        // isValidReportFormat.
        if (!isValidReportFormat(object.format))
            fail(QStringLiteral("Das Format \"%1\" ist unbekannt.").arg(object.format));
        object.decimalsField = attr(QStringLiteral("decimals-field"));
        object.checkedIf = attr(QStringLiteral("checked-if"));
        object.zoom = number(QStringLiteral("zoom"), 1.0);
        if (object.zoom <= 0 || object.zoom > 10)
            fail(QStringLiteral("zoom muss größer als 0 und höchstens 10 sein."));
    }

    QString frame(const QString& key) const
    {
        // Accepts empty, all, or a comma list of sides with blanks around each. The value is
        // stored trimmed only at its ends, e.g. " left, top " becomes "left, top", while
        // "left,,top" fails on the empty side.
        const QString value = attr(key).trimmed();
        if (value.isEmpty())
            return {};
        if (value == u"all")
            return value;
        for (const QString& side : value.split(u',')) {
            if (!QStringList{QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom")}
                     .contains(side.trimmed()))
                fail(QStringLiteral("Der Rahmen \"%1\" ist unbekannt (all oder left, top, right, bottom).").arg(value));
        }
        return value;
    }

    QColor colour(const QString& key) const
    {
        // Only #rrggbb passes; colour names such as red or the #rgb short form fail even though
        // QColor could read them.
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        const QString value = attr(key).trimmed();
        const QColor c = hex.match(value).hasMatch() ? QColor::fromString(value) : QColor();
        if (!c.isValid())
            fail(QStringLiteral("Die Farbe \"%1\" ist ungültig (erwartet #rrggbb).").arg(attr(key)));
        return c;
    }

    ObjectDef readObject()
    {
        ObjectDef object;
        object.line = int(m_xml.lineNumber());
        const QString tag = m_xml.name().toString();
        if (!objectKind(tag, object.kind))
            fail(QStringLiteral("Unbekanntes Objekt <%1>.").arg(tag));
        allow(objectAttributes(object.kind));
        readCommon(object);
        // file is read before readElementText, which moves the reader past the element and its
        // attributes.
        const QString fileAttribute = attr(QStringLiteral("file"));
        // Collects the text through the end tag; a child element sets UnexpectedElementError,
        // which gets its own message before the generic XML failure.
        const QString body = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.error() == QXmlStreamReader::UnexpectedElementError)
            fail(QStringLiteral("<%1> darf keine Elemente enthalten.").arg(tag));
        if (m_xml.hasError())
            failXml();
        const bool takesText = object.kind == ObjectKind::Text || object.kind == ObjectKind::QrCode
                            || object.kind == ObjectKind::RichText;
        // Only text, richtext and qrcode keep a body; for the other kinds a body of whitespace
        // alone is accepted.
        if (!takesText && !body.trimmed().isEmpty())
            fail(QStringLiteral("<%1> darf keinen Text enthalten.").arg(tag), object.line);
        object.text = body;
        if (object.kind == ObjectKind::Picture) {
            // A picture file lies in the report folder; the print checks once more with the
            // links resolved.
            const QString cleaned = QDir::cleanPath(fileAttribute.trimmed());
            // The check works on the cleaned path, so a/../../x is caught as ../x; an empty file
            // attribute is allowed.
            if (!fileAttribute.trimmed().isEmpty()
                && (QDir::isAbsolutePath(cleaned) || cleaned == u".." || cleaned.startsWith(QStringLiteral("../"))))
                fail(pictureOutsideMessage(fileAttribute), object.line);
            // For a picture, text holds the file name as written, not the cleaned path.
            object.text = fileAttribute;
        }
        return object;
    }

    void readTable(ReportDefinition& def)
    {
        // The <table> line is given to every generated band and used in later messages, since
        // these bands have no element of their own.
        const int line = int(m_xml.lineNumber());
        allow(names({"name", "dataset", "row-height", "header-height", "header", "sum-label", "frame", "left"})
              + names(FontAttributes));
        // A table without a name is called Table, which also prefixes the generated names, e.g.
        // TableHeader and TableCol1.
        const QString name = attr(QStringLiteral("name")).isEmpty() ? QStringLiteral("Table") : attr(QStringLiteral("name"));
        if (!validName(name))
            fail(QStringLiteral("Der Tabellenname \"%1\" ist ungültig.").arg(name));
        const QString dataset = attr(QStringLiteral("dataset"));
        if (dataset.isEmpty())
            fail(QStringLiteral("Die Tabelle %1 nennt keine Datenquelle (dataset).").arg(name));
        const double rowHeight = number(QStringLiteral("row-height"), 5);
        const double headerHeight = number(QStringLiteral("header-height"), 6);
        if (rowHeight <= 0 || headerHeight < 0)
            fail(QStringLiteral("Die Zeilenhöhen der Tabelle %1 müssen positiv sein.").arg(name));
        const bool header = flag(QStringLiteral("header"), true);
        // An empty sum-label suppresses the label, while an absent one gives Summe.
        const QString sumLabel = has(QStringLiteral("sum-label")) ? attr(QStringLiteral("sum-label")) : QStringLiteral("Summe");
        FontDef font;
        readFont(font);
        const QString frame0 = frame(QStringLiteral("frame"));
        const double left0 = number(QStringLiteral("left"), 0);
        if (left0 < 0)
            fail(QStringLiteral("Die Lage der Tabelle %1 (left) darf nicht negativ sein.").arg(name));

        // A table becomes up to three bands: a reprinting column header with the titles, a master
        // data band with one cell per column, and a footer with the sums.
        BandDef head;
        head.kind = BandKind::ColumnHeader;
        head.name = name + QStringLiteral("Header");
        head.line = line;
        head.height = headerHeight;
        head.reprintOnNewPage = true;
        BandDef data;
        data.kind = BandKind::MasterData;
        data.name = name;
        data.line = line;
        data.dataset = dataset;
        data.height = rowHeight;
        data.keepTogether = true; // a row that grows moves to the next page whole
        data.cellsFillRow = true; // the cells' frames line up when one of them grows
        BandDef foot;
        foot.kind = BandKind::Footer;
        foot.name = name + QStringLiteral("Footer");
        foot.line = line;
        // The footer is 1 mm taller than a row because its cells sit at top 1 below a top frame
        // line.
        foot.height = rowHeight + 1;

        double x = left0;
        bool anySum = false;
        int index = 0;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"column")
                fail(QStringLiteral("In einer Tabelle sind nur <column>-Elemente erlaubt, nicht <%1>.").arg(m_xml.name()));
            ++index;
            // Columns take text and font attributes but no position: left is computed from the
            // widths before them.
            allow(names({"title", "field", "text", "sum", "name", "width", "align", "valign", "word-wrap", "can-grow",
                         "format", "decimals-field", "hide-zero", "color", "fill"})
                  + names(FontAttributes));
            ObjectDef cell;
            cell.line = int(m_xml.lineNumber());
            readCommon(cell);
            // A column's unset flags (-1), size 0 and empty family inherit the table's font, e.g.
            // a table with font-size 9 and a column with bold="true" gives bold 9-point cells.
            FontDef merged = font;
            if (cell.font.size > 0)
                merged.size = cell.font.size;
            if (cell.font.bold >= 0)
                merged.bold = cell.font.bold;
            if (cell.font.italic >= 0)
                merged.italic = cell.font.italic;
            if (cell.font.underline >= 0)
                merged.underline = cell.font.underline;
            if (!cell.font.family.isEmpty())
                merged.family = cell.font.family;
            cell.font = merged;
            const QString title = attr(QStringLiteral("title"));
            const QString field = attr(QStringLiteral("field"));
            const bool sum = flag(QStringLiteral("sum"), false);
            const QString text = attr(QStringLiteral("text"));
            if (cell.width <= 0)
                fail(QStringLiteral("Die Spalte %1 braucht eine Breite.").arg(title));
            // field and text exclude each other: a field becomes the expression [dataset.field],
            // and a text is used as written.
            if (field.isEmpty() == text.isEmpty())
                fail(QStringLiteral("Die Spalte %1 braucht entweder field oder text.").arg(title));
            expectEmpty();

            // The value cell is a copy of the column, so it keeps alignment, format and colours;
            // its field is cleared since the expression now lies in text.
            ObjectDef value = cell;
            // Generated names count columns from 1, e.g. the second column of a table Posten is
            // PostenCol2, unless the column names itself.
            value.name = cell.name.isEmpty() ? QStringLiteral("%1Col%2").arg(name).arg(index) : cell.name;
            value.left = x;
            value.top = 0;
            value.height = rowHeight;
            value.field.clear();
            value.text = text.isEmpty() ? QStringLiteral("[%1.%2]").arg(dataset, field) : text;
            value.frame = frame0;
            data.objects.push_back(value);

            ObjectDef title0 = cell;
            title0.name = QStringLiteral("%1Title%2").arg(name).arg(index);
            title0.left = x;
            title0.top = 0;
            title0.height = headerHeight;
            title0.text = title;
            // The title is literal text, not an expression, and drops the format and decimals that
            // belong to the values.
            title0.textIsData = true;
            title0.field.clear();
            title0.format.clear();
            title0.decimalsField.clear();
            title0.canGrow = false;
            title0.font.bold = 1;
            title0.frame = QStringLiteral("bottom");
            title0.valign = VAlign::Bottom;
            head.objects.push_back(title0);

            if (sum) {
                if (field.isEmpty())
                    fail(QStringLiteral("Eine Summenspalte braucht field."));
                anySum = true;
                // The sum cell copies the value cell's position and format so that the total lines
                // up under its column, e.g. [SUM(frxTab.BETRAG)].
                ObjectDef total = value;
                total.name = QStringLiteral("%1Sum%2").arg(name).arg(index);
                total.text = QStringLiteral("[SUM(%1.%2)]").arg(dataset, field);
                total.top = 1;
                total.canGrow = false;
                total.font.bold = 1;
                total.frame = QStringLiteral("top");
                foot.objects.push_back(total);
            }
            // x grows by each width, e.g. widths 20, 30 and 15 from left 10 place the columns at
            // 10, 30 and 60.
            x += cell.width;
        }
        if (m_xml.hasError())
            failXml();
        // The message points at the <table> line rather than at the end tag where the reader now
        // stands.
        if (index == 0)
            fail(QStringLiteral("Die Tabelle %1 hat keine Spalten.").arg(name), line);
        if (anySum && !sumLabel.isEmpty() && !data.objects.empty()) {
            // The label stands in the first column unless that one carries a sum itself.
            const ObjectDef& first = data.objects.front();
            bool firstHasSum = false;
            for (const ObjectDef& o : foot.objects)
                if (qFuzzyCompare(o.left + 1, first.left + 1))
                    firstHasSum = true;
            if (!firstHasSum) {
                ObjectDef label = first;
                label.name = name + QStringLiteral("SumLabel");
                label.text = sumLabel;
                label.textIsData = true;
                label.top = 1;
                label.format.clear();
                label.font.bold = 1;
                label.frame = QStringLiteral("top");
                label.align = Align::Left;
                foot.objects.push_back(label);
            }
        }
        // Bands are appended as header, data, footer; the header is left out with header="false"
        // and the footer when no column sums.
        if (header)
            def.bands.push_back(std::move(head));
        def.bands.push_back(std::move(data));
        if (anySum)
            def.bands.push_back(std::move(foot));
    }

    // Band names and object names are each unique ignoring case, checked apart from one another,
    // so a band and an object may share a name.
    void checkNames(const ReportDefinition& def) const
    {
        QHash<QString, int> bands;
        for (const BandDef& band : def.bands) {
            if (band.name.isEmpty())
                continue;
            const QString key = band.name.toUpper();
            if (bands.contains(key))
                fail(QStringLiteral("Der Bandname %1 ist doppelt.").arg(band.name), band.line);
            bands.insert(key, band.line);
        }
        QHash<QString, int> objects;
        for (const BandDef& band : def.bands)
            for (const ObjectDef& object : band.objects) {
                if (object.name.isEmpty())
                    continue;
                const QString key = object.name.toUpper();
                if (objects.contains(key))
                    fail(QStringLiteral("Der Objektname %1 ist doppelt.").arg(object.name), object.line);
                objects.insert(key, object.line);
            }
        for (const BandDef& band : def.bands) {
            // A child's parent and a group footer's group are looked up among the named bands
            // ignoring case; an empty reference is not checked.
            if (band.kind == BandKind::Child && !band.parent.isEmpty() && !bands.contains(band.parent.toUpper()))
                fail(QStringLiteral("Das Band %1 folgt einem unbekannten Band %2.").arg(band.name, band.parent), band.line);
            if (band.kind == BandKind::GroupFooter && !band.group.isEmpty()) {
                const BandDef* header = def.findBand(band.group);
                // The named band must also be a group header, e.g. group="Data" naming a master
                // data band fails.
                if (!header || header->kind != BandKind::GroupHeader)
                    fail(QStringLiteral("Der Gruppenfuß %1 nennt den unbekannten Gruppenkopf %2.").arg(band.name, band.group),
                         band.line);
            }
            // The 0.01 mm slack keeps a band exactly as high as the printable area (277 mm on A4
            // with 10 mm margins) from failing through floating-point error.
            if (band.height > def.printableHeight() + 0.01)
                fail(QStringLiteral("Das Band %1 ist höher als der Druckbereich (%2 mm, Höhe des Druckbereichs %3 mm).")
                         .arg(band.name)
                         .arg(band.height)
                         .arg(def.printableHeight()),
                     band.line);
            for (const ObjectDef& object : band.objects) {
                const QString name = object.name.isEmpty() ? QStringLiteral("<%1>").arg(kindName(object.kind)) : object.name;
                // Objects are placed from the band's left edge, e.g. left 150 with width 50
                // reaches 200 mm and fails on the 190 mm width of A4 with 10 mm margins.
                if (object.left + object.width > def.printableWidth() + 0.01)
                    fail(QStringLiteral("Das Objekt %1 ragt über den rechten Rand hinaus (%2 mm, Breite des Druckbereichs %3 mm).")
                             .arg(name)
                             .arg(object.left + object.width)
                             .arg(def.printableWidth()),
                         object.line);
                if (object.top + object.height > def.printableHeight() + 0.01)
                    fail(QStringLiteral("Das Objekt %1 ragt über den unteren Rand hinaus (%2 mm, Höhe des Druckbereichs %3 mm).")
                             .arg(name)
                             .arg(object.top + object.height)
                             .arg(def.printableHeight()),
                         object.line);
                if (object.frameWidth > std::min(def.printableWidth(), def.printableHeight()))
                    fail(QStringLiteral("Die Rahmenbreite von %1 ist größer als der Druckbereich.").arg(name), object.line);
            }
        }
    }

    // The tag word that messages show for an unnamed object, the same words objectKind maps from.
    static QString kindName(ObjectKind kind)
    {
        switch (kind) {
        case ObjectKind::Text: return QStringLiteral("text");
        case ObjectKind::Picture: return QStringLiteral("picture");
        case ObjectKind::RichText: return QStringLiteral("richtext");
        case ObjectKind::QrCode: return QStringLiteral("qrcode");
        case ObjectKind::Line: return QStringLiteral("line");
        case ObjectKind::Rect: return QStringLiteral("rect");
        case ObjectKind::CheckBox: return QStringLiteral("checkbox");
        }
        return {};
    }

    // A reader over the whole text; each read method leaves it at its own element's end tag.
    QXmlStreamReader m_xml;
    QString m_report;
};

} // namespace

// Each call builds its own Parser, so nothing carries over between definitions.
ReportDefinition parseReportDefinition(const QString& text, const QString& reportName)
{
    return Parser(text, reportName).run();
}

} // namespace qel::reports
