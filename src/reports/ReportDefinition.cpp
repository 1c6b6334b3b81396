#include "reports/ReportDefinition.h"

#include "foundation/core/Error.h"

#include <QHash>
#include <QXmlStreamReader>

namespace qel::reports {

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
    return const_cast<ReportDefinition*>(this)->findBand(bandName);
}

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

namespace {

class Parser {
public:
    Parser(const QString& text, const QString& reportName) : m_xml(text), m_report(reportName) {}

    ReportDefinition run()
    {
        ReportDefinition def;
        def.name = m_report;
        if (!nextElement())
            fail(QStringLiteral("Die Definition ist leer."));
        if (m_xml.name() != u"report")
            fail(QStringLiteral("Das Wurzelelement muss <report> sein, nicht <%1>.").arg(m_xml.name()));
        if (m_xml.attributes().hasAttribute(QStringLiteral("name")))
            def.name = attr(QStringLiteral("name"));
        def.title = attr(QStringLiteral("title"));
        while (m_xml.readNextStartElement()) {
            const auto tag = m_xml.name();
            if (tag == u"page")
                readPage(def.page);
            else if (tag == u"band")
                def.bands.push_back(readBand());
            else if (tag == u"table")
                readTable(def);
            else
                fail(QStringLiteral("Unbekanntes Element <%1>.").arg(tag));
        }
        if (m_xml.hasError())
            failXml();
        checkNames(def);
        return def;
    }

private:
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

    QString attr(const QString& key) const { return m_xml.attributes().value(key).toString(); }
    bool has(const QString& key) const { return m_xml.attributes().hasAttribute(key); }

    double number(const QString& key, double fallback) const
    {
        if (!has(key))
            return fallback;
        bool ok = false;
        const double v = attr(key).trimmed().toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Der Wert \"%1\" von %2 ist keine Zahl.").arg(attr(key), key));
        return v;
    }

    bool flag(const QString& key, bool fallback) const
    {
        if (!has(key))
            return fallback;
        const QString v = attr(key).trimmed().toLower();
        if (v == u"true" || v == u"1" || v == u"j" || v == u"ja" || v == u"yes")
            return true;
        if (v == u"false" || v == u"0" || v == u"n" || v == u"nein" || v == u"no")
            return false;
        fail(QStringLiteral("Der Wert \"%1\" von %2 ist weder true noch false.").arg(attr(key), key));
    }

    int tristate(const QString& key) const { return has(key) ? int(flag(key, false)) : -1; }

    void readFont(FontDef& font) const
    {
        if (has(QStringLiteral("font-family")))
            font.family = attr(QStringLiteral("font-family"));
        font.size = number(QStringLiteral("font-size"), font.size);
        if (font.size < 0 || font.size > 200)
            fail(QStringLiteral("Die Schriftgröße %1 ist ungültig.").arg(font.size));
        if (has(QStringLiteral("bold")))
            font.bold = tristate(QStringLiteral("bold"));
        if (has(QStringLiteral("italic")))
            font.italic = tristate(QStringLiteral("italic"));
        if (has(QStringLiteral("underline")))
            font.underline = tristate(QStringLiteral("underline"));
    }

    void readPage(PageDef& page)
    {
        const QString paper = attr(QStringLiteral("paper")).toUpper();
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
        } else {
            fail(QStringLiteral("Unbekanntes Papierformat %1.").arg(paper));
        }
        page.paperWidth = number(QStringLiteral("width"), page.paperWidth);
        page.paperHeight = number(QStringLiteral("height"), page.paperHeight);
        const QString orientation = attr(QStringLiteral("orientation")).toLower();
        if (orientation == u"landscape")
            page.landscape = true;
        else if (orientation.isEmpty() || orientation == u"portrait")
            page.landscape = false;
        else
            fail(QStringLiteral("Unbekannte Ausrichtung %1.").arg(orientation));
        page.left = number(QStringLiteral("left"), page.left);
        page.right = number(QStringLiteral("right"), page.right);
        page.top = number(QStringLiteral("top"), page.top);
        page.bottom = number(QStringLiteral("bottom"), page.bottom);
        readFont(page.font);
        if (page.paperWidth <= 0 || page.paperHeight <= 0 || page.left < 0 || page.right < 0 || page.top < 0
            || page.bottom < 0)
            fail(QStringLiteral("Papiergröße und Ränder müssen positiv sein."));
        m_xml.skipCurrentElement();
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
        auto it = kinds.find(type.toLower());
        if (it == kinds.end())
            return false;
        kind = *it;
        return true;
    }

    BandDef readBand()
    {
        BandDef band;
        band.line = int(m_xml.lineNumber());
        const QString type = attr(QStringLiteral("type"));
        if (!bandKind(type, band.kind))
            fail(QStringLiteral("Unbekannter Bandtyp \"%1\".").arg(type));
        band.name = attr(QStringLiteral("name"));
        band.height = number(QStringLiteral("height"), 0);
        if (band.height < 0)
            fail(QStringLiteral("Die Bandhöhe darf nicht negativ sein."));
        band.visible = flag(QStringLiteral("visible"), true);
        band.visibleIf = attr(QStringLiteral("visible-if"));
        const QString printOn = attr(QStringLiteral("print-on")).toLower();
        if (printOn.isEmpty() || printOn == u"all")
            band.printOn = PrintOn::All;
        else if (printOn == u"first")
            band.printOn = PrintOn::First;
        else if (printOn == u"notfirst")
            band.printOn = PrintOn::NotFirst;
        else
            fail(QStringLiteral("print-on muss all, first oder notfirst sein, nicht \"%1\".").arg(printOn));
        band.reprintOnNewPage = flag(QStringLiteral("reprint"), band.kind == BandKind::ColumnHeader);
        band.dataset = attr(QStringLiteral("dataset"));
        band.condition = attr(QStringLiteral("condition"));
        band.startNewPage = flag(QStringLiteral("new-page"), false);
        band.resetPageNumbers = flag(QStringLiteral("reset-page-numbers"), false);
        band.group = attr(QStringLiteral("group"));
        band.parent = attr(QStringLiteral("parent"));
        band.keepTogether = flag(QStringLiteral("keep-together"), false);
        if (band.kind == BandKind::MasterData && band.dataset.isEmpty())
            fail(QStringLiteral("Das Datenband %1 nennt keine Datenquelle (dataset).").arg(band.name));
        if (band.kind == BandKind::GroupHeader && band.condition.isEmpty())
            fail(QStringLiteral("Der Gruppenkopf %1 hat keine Bedingung (condition).").arg(band.name));
        while (m_xml.readNextStartElement())
            band.objects.push_back(readObject());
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
        auto it = kinds.find(tag);
        if (it == kinds.end())
            return false;
        kind = *it;
        return true;
    }

    void readCommon(ObjectDef& object)
    {
        object.name = attr(QStringLiteral("name"));
        object.left = number(QStringLiteral("left"), 0);
        object.top = number(QStringLiteral("top"), 0);
        object.width = number(QStringLiteral("width"), 0);
        object.height = number(QStringLiteral("height"), 0);
        if (object.width < 0 || object.height < 0)
            fail(QStringLiteral("Breite und Höhe von %1 dürfen nicht negativ sein.").arg(object.name));
        object.visible = flag(QStringLiteral("visible"), true);
        readFont(object.font);
        const QString align = attr(QStringLiteral("align")).toLower();
        if (align.isEmpty() || align == u"left")
            object.align = Align::Left;
        else if (align == u"center")
            object.align = Align::Center;
        else if (align == u"right")
            object.align = Align::Right;
        else if (align == u"justify")
            object.align = Align::Justify;
        else
            fail(QStringLiteral("Unbekannte Ausrichtung \"%1\".").arg(align));
        const QString valign = attr(QStringLiteral("valign")).toLower();
        if (valign.isEmpty() || valign == u"top")
            object.valign = VAlign::Top;
        else if (valign == u"center")
            object.valign = VAlign::Center;
        else if (valign == u"bottom")
            object.valign = VAlign::Bottom;
        else
            fail(QStringLiteral("Unbekannte vertikale Ausrichtung \"%1\".").arg(valign));
        object.wordWrap = flag(QStringLiteral("word-wrap"), true);
        object.canGrow = flag(QStringLiteral("can-grow"), false);
        object.canShrink = flag(QStringLiteral("can-shrink"), false);
        object.hideZero = flag(QStringLiteral("hide-zero"), false);
        object.frame = attr(QStringLiteral("frame")).toLower();
        object.frameWidth = number(QStringLiteral("frame-width"), object.frameWidth);
        if (has(QStringLiteral("color")))
            object.color = colour(QStringLiteral("color"));
        if (has(QStringLiteral("fill")))
            object.fill = colour(QStringLiteral("fill"));
        object.field = attr(QStringLiteral("field"));
        object.format = attr(QStringLiteral("format"));
        object.decimalsField = attr(QStringLiteral("decimals-field"));
        object.checkedIf = attr(QStringLiteral("checked-if"));
        object.zoom = number(QStringLiteral("zoom"), 1.0);
    }

    QColor colour(const QString& key) const
    {
        const QColor c = QColor::fromString(attr(key));
        if (!c.isValid())
            fail(QStringLiteral("Die Farbe \"%1\" ist ungültig.").arg(attr(key)));
        return c;
    }

    ObjectDef readObject()
    {
        ObjectDef object;
        object.line = int(m_xml.lineNumber());
        const QString tag = m_xml.name().toString();
        if (!objectKind(tag, object.kind))
            fail(QStringLiteral("Unbekanntes Objekt <%1>.").arg(tag));
        readCommon(object);
        const bool hasTextAttribute = has(QStringLiteral("text"));
        const QString textAttribute = attr(QStringLiteral("text"));
        const QString fileAttribute = attr(QStringLiteral("file"));
        QString body = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            failXml();
        object.text = hasTextAttribute ? textAttribute : body;
        if (object.kind == ObjectKind::Picture && !fileAttribute.isEmpty())
            object.text = fileAttribute;
        return object;
    }

    void readTable(ReportDefinition& def)
    {
        const int line = int(m_xml.lineNumber());
        const QString name = attr(QStringLiteral("name")).isEmpty() ? QStringLiteral("Table") : attr(QStringLiteral("name"));
        const QString dataset = attr(QStringLiteral("dataset"));
        if (dataset.isEmpty())
            fail(QStringLiteral("Die Tabelle %1 nennt keine Datenquelle (dataset).").arg(name));
        const double rowHeight = number(QStringLiteral("row-height"), 5);
        const double headerHeight = number(QStringLiteral("header-height"), 6);
        const bool header = flag(QStringLiteral("header"), true);
        const QString sumLabel = has(QStringLiteral("sum-label")) ? attr(QStringLiteral("sum-label")) : QStringLiteral("Summe");
        FontDef font;
        readFont(font);
        const QString frame = attr(QStringLiteral("frame")).toLower();
        const double left0 = number(QStringLiteral("left"), 0);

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
        BandDef foot;
        foot.kind = BandKind::Footer;
        foot.name = name + QStringLiteral("Footer");
        foot.line = line;
        foot.height = rowHeight + 1;

        double x = left0;
        bool anySum = false;
        int index = 0;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"column")
                fail(QStringLiteral("In einer Tabelle sind nur <column>-Elemente erlaubt, nicht <%1>.").arg(m_xml.name()));
            ++index;
            ObjectDef cell;
            cell.line = int(m_xml.lineNumber());
            readCommon(cell);
            FontDef merged = font;
            if (cell.font.size > 0)
                merged.size = cell.font.size;
            if (cell.font.bold >= 0)
                merged.bold = cell.font.bold;
            if (cell.font.italic >= 0)
                merged.italic = cell.font.italic;
            if (!cell.font.family.isEmpty())
                merged.family = cell.font.family;
            cell.font = merged;
            const QString title = attr(QStringLiteral("title"));
            const QString field = attr(QStringLiteral("field"));
            const bool sum = flag(QStringLiteral("sum"), false);
            const QString text = attr(QStringLiteral("text"));
            const QString colFrame = frame;
            if (cell.width <= 0)
                fail(QStringLiteral("Die Spalte %1 braucht eine Breite.").arg(title));
            m_xml.skipCurrentElement();
            if (field.isEmpty() && text.isEmpty())
                fail(QStringLiteral("Die Spalte %1 braucht field oder text.").arg(title));

            ObjectDef value = cell;
            value.name = cell.name.isEmpty() ? QStringLiteral("%1Col%2").arg(name).arg(index) : cell.name;
            value.left = x;
            value.top = 0;
            value.height = rowHeight;
            value.field.clear();
            value.text = text.isEmpty() ? QStringLiteral("[%1.%2]").arg(dataset, field) : text;
            if (value.frame.isEmpty())
                value.frame = colFrame;
            data.objects.push_back(value);

            ObjectDef title0 = cell;
            title0.name = QStringLiteral("%1Title%2").arg(name).arg(index);
            title0.left = x;
            title0.top = 0;
            title0.height = headerHeight;
            title0.text = title;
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
                ObjectDef total = value;
                total.name = QStringLiteral("%1Sum%2").arg(name).arg(index);
                total.text = QStringLiteral("[SUM(%1.%2)]").arg(dataset, field);
                total.top = 1;
                total.canGrow = false;
                total.font.bold = 1;
                total.frame = QStringLiteral("top");
                foot.objects.push_back(total);
            }
            x += cell.width;
        }
        if (m_xml.hasError())
            failXml();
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
                label.top = 1;
                label.format.clear();
                label.font.bold = 1;
                label.frame = QStringLiteral("top");
                label.align = Align::Left;
                foot.objects.push_back(label);
            }
        }
        if (header)
            def.bands.push_back(std::move(head));
        def.bands.push_back(std::move(data));
        if (anySum)
            def.bands.push_back(std::move(foot));
    }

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
        for (const BandDef& band : def.bands) {
            if (band.kind == BandKind::Child && !band.parent.isEmpty() && !bands.contains(band.parent.toUpper()))
                fail(QStringLiteral("Das Band %1 folgt einem unbekannten Band %2.").arg(band.name, band.parent), band.line);
            if (band.kind == BandKind::GroupFooter && !band.group.isEmpty()) {
                const BandDef* header = def.findBand(band.group);
                if (!header || header->kind != BandKind::GroupHeader)
                    fail(QStringLiteral("Der Gruppenfuß %1 nennt den unbekannten Gruppenkopf %2.").arg(band.name, band.group),
                         band.line);
            }
        }
    }

    QXmlStreamReader m_xml;
    QString m_report;
};

} // namespace

ReportDefinition parseReportDefinition(const QString& text, const QString& reportName)
{
    return Parser(text, reportName).run();
}

} // namespace qel::reports
