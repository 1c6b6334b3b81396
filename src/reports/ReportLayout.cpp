/*
 * Lays a report definition out onto prepared pages. The constructor compiles every band's
 * expressions and objects. It then groups the bands into blocks: column header, group headers, one
 * master data band, group footers and footer. run prints the title, page headers, each block row
 * by row and the summary, and breaks a page whenever a band does not fit. The Layouter is also the
 * EvalContext of its own expressions, so field values, variables and aggregates follow the current
 * row, block, scope and page it keeps as members. Total page counts are filled in last, one
 * numbering section at a time, by replacing a marker text.
 */
#include "reports/ReportLayout.h"

#include "foundation/core/Error.h"
#include "reports/QrCode.h"
#include "reports/ReportRenderer.h"
#include "reports/RichTextContent.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <algorithm>

namespace qel::reports {

namespace {

// TOTALPAGES evaluates to this marker while pages are laid out; run replaces it in item texts with
// the page count of the section once all pages exist.
const QString TotalPagesMark = QStringLiteral("\u0001TP\u0001");

struct CompiledObject {
    const ObjectDef* def = nullptr;
    TextTemplate text;
    ExprPtr field;
    ExprPtr checkedIf;
    ExprPtr decimals;
    QImage image; // static picture (run-time data or file)
    FontDef font; // resolved
    // Copied into every item the object makes.
    Value::Type fieldType = Value::Type::Empty; // of the one data field the object prints
};

struct CompiledBand {
    const BandDef* def = nullptr;
    std::vector<CompiledObject> objects;
    ExprPtr visibleIf;
    ExprPtr condition;
    // Child bands are printed right after this band, in definition order.
    std::vector<int> children;
    // Index into the input datasets; it is set only for master data bands.
    int dataset = -1;
    bool flexible = false;   // has objects that grow or shrink
    bool splittable = false; // has a text that grows: the band may break across pages
};

// One run of a master data band with the bands that surround it. All values are indices into
// m_bands, and -1 means absent.
struct Block {
    int columnHeader = -1;
    // Ordered outermost first; each header's condition yields the group key of a row.
    std::vector<int> groupHeaders;
    std::vector<int> groupFooters; // aligned with groupHeaders, -1: none
    int master = -1;
    int footer = -1;
};

// Selects which rows an aggregate counts when it names no other block: all rows (Report, Block),
// the current group, rows up to the current one (Running), or rows printed on this page (Page).
enum class Scope { Report, Block, Group, Running, Page };

[[noreturn]] void failAt(const QString& report, int line, const QString& message)
{
    throw Error(QStringLiteral("Report %1, Zeile %2: %3").arg(report).arg(line).arg(message));
}

// The object's own values override the page font where they are set: a non-empty family, a
// positive size, or flags >= 0. Unset flags fall back to off and a missing size to 10.
FontDef resolveFont(const FontDef& base, const FontDef& own)
{
    FontDef f = base;
    if (!own.family.isEmpty())
        f.family = own.family;
    if (own.size > 0)
        f.size = own.size;
    if (own.bold >= 0)
        f.bold = own.bold;
    if (own.italic >= 0)
        f.italic = own.italic;
    if (own.underline >= 0)
        f.underline = own.underline;
    if (f.size <= 0)
        f.size = 10;
    f.bold = std::max(f.bold, 0);
    f.italic = std::max(f.italic, 0);
    f.underline = std::max(f.underline, 0);
    return f;
}

class Layouter : public EvalContext {
public:
    explicit Layouter(const LayoutInput& input) : m_in(input), m_def(input.definition)
    {
        compile();
    }

    PreparedReport run()
    {
        m_rows.assign(m_in.datasets.size(), 0);
        // Numbering may start at the PAGE variable handed in. startPage increments before the
        // first page, hence the -1; a PAGE of 0 or less starts at 1.
        m_pageNo = std::max<qint64>(1, m_in.variables.value(QStringLiteral("PAGE"), Value(qint64(1))).toInt64()) - 1;
        m_out.title = m_def.title.isEmpty() ? m_def.name : m_def.title;
        startPage();
        for (size_t b = 0; b < m_blocks.size(); ++b)
            printBlock(int(b));
        // The summary counts over all rows, like the title.
        if (m_summary >= 0) {
            m_scope = Scope::Report;
            printBand(m_summary);
        }
        // finishPage prints the last footer. closeSection records the final numbering section so
        // its pages receive their total as well.
        finishPage();
        closeSection();
        // Example: a page reset at the start of page 4 of 6 gives sections (0,3) and (3,6), and
        // both show 3 as the total.
        for (const auto& [from, to] : m_sections) {
            const QString total = QString::number(to - from);
            for (int p = from; p < to; ++p)
                for (PreparedItem& item : m_out.pages[size_t(p)].items)
                    if (item.text.contains(TotalPagesMark))
                        item.text.replace(TotalPagesMark, total);
        }
        return std::move(m_out);
    }

    // --- EvalContext -------------------------------------------------------------------------
    Value fieldValue(int dataset, int field) const override
    {
        // m_rows holds the current row of each dataset, and aggregate moves it temporarily.
        // Missing data and rows out of range read as Empty.
        const RecordData* data = m_in.datasets[size_t(dataset)].data;
        const int row = m_rows[size_t(dataset)];
        if (!data || row < 0 || row >= int(data->rows.size()))
            return Value();
        return data->rows[size_t(row)][size_t(field)];
    }

    Value variable(const QString& name) const override
    {
        if (name == u"PAGE" || name == u"PAGE#")
            return qint64(m_pageNo);
        if (name == u"TOTALPAGES")
            return TotalPagesMark;
        if (name == u"DATE")
            return QDate::currentDate();
        if (name == u"TIME")
            return QTime::currentTime().toString(QStringLiteral("hh:mm"));
        // LINE counts from 1 within the innermost group, or within the block when there are no
        // groups: row 7 in a group starting at row 5 gives 3.
        if (name == u"LINE")
            return qint64(m_row - (m_groupStart.empty() ? 0 : m_groupStart.back()) + 1);
        // Any other name is looked up in the variables handed in.
        return m_in.variables.value(name);
    }

    Value aggregate(const AggregateCall& call) const override
    {
        int dataset = call.dataset;
        int from = 0, to = -1;
        // A page header or footer counts the rows printed on its page: of the block that printed
        // there, also when that block has ended (the footer of the last page).
        const int ownBlock = m_scope == Scope::Page ? m_pageBlock : m_block;
        const Block* block = ownBlock >= 0 ? &m_blocks[size_t(ownBlock)] : nullptr;
        int blockDataset = block ? m_bands[size_t(block->master)].dataset : -1;
        bool full = false;
        if (!call.band.isEmpty()) {
            const int named = m_blockOfBand.value(call.band.toUpper(), -1);
            if (named < 0)
                return qint64(0); // no data band of that name (the load refuses it)
            // An aggregate that names another block's band always spans that dataset's full row
            // range.
            if (named != ownBlock) {
                full = true;
                if (dataset < 0)
                    dataset = m_bands[size_t(m_blocks[size_t(named)].master)].dataset;
            }
        }
        if (dataset < 0)
            dataset = blockDataset;
        if (dataset < 0)
            return qint64(0);
        const RecordData* data = m_in.datasets[size_t(dataset)].data;
        const int n = data ? int(data->rows.size()) : 0;
        // The whole dataset is also used for rows of a dataset other than the block's, and in the
        // title or summary.
        if (full || dataset != blockDataset || m_scope == Scope::Report) {
            from = 0;
            to = n - 1;
        } else {
            switch (m_scope) {
            case Scope::Block: from = 0; to = n - 1; break;
            case Scope::Group: from = m_groupStart[size_t(m_scopeLevel)]; to = m_groupEnd[size_t(m_scopeLevel)]; break;
            case Scope::Running: from = 0; to = m_row; break;
            // The range runs from the first row of this page to the last row printed, so a page
            // footer totals exactly its page's rows.
            case Scope::Page: from = m_pageRowStart; to = m_lastPrinted; break;
            case Scope::Report: break;
            }
        }
        if (call.kind == AggregateKind::Count)
            return qint64(std::max(0, to - from + 1));
        // The argument reads fields through m_rows, so the cursor walks the range and is then
        // restored; m_rows is mutable for this reason.
        int& row = m_rows[size_t(dataset)];
        const int saved = row;
        bool anyDouble = false, anyMoney = false, seen = false;
        Money sum, best;
        double dsum = 0, dbest = 0;
        qint64 count = 0;
        for (int i = from; i <= to && i < n; ++i) {
            row = i;
            const Value v = evaluate(*call.argument, *this);
            // Empty values are skipped, so they neither add nor count towards AVG.
            if (v.isEmpty())
                continue;
            ++count;
            const Value::Type t = v.type();
            if (t == Value::Type::Double)
                anyDouble = true;
            else if (t == Value::Type::Money)
                anyMoney = true;
            // Texts count by their Money parse, and unparsable ones as 0. A Money total and a
            // double total are kept side by side so the result can follow the widest type seen.
            Money m = t == Value::Type::Text ? Money::parse(v.toString()).value_or(Money()) : v.toMoney();
            const double d = v.toDouble();
            sum += m;
            dsum += d;
            if (!seen || (call.kind == AggregateKind::Min ? m < best : m > best))
                best = m;
            if (!seen || (call.kind == AggregateKind::Min ? d < dbest : d > dbest))
                dbest = d;
            seen = true;
        }
        row = saved;
        switch (call.kind) {
        case AggregateKind::Sum:
            // Any double makes the result a double, and otherwise any Money value makes it Money.
            if (anyDouble)
                return dsum;
            if (anyMoney)
                return sum;
            // A sum of integers or numeric texts that comes out whole is returned as an integer:
            // texts "1,25" and "1,75" give the integer 3.
            return sum.units() % Money::UnitsPerOne == 0 ? Value(sum.units() / Money::UnitsPerOne) : Value(sum);
        case AggregateKind::Avg:
            if (count == 0)
                return qint64(0);
            return anyDouble ? Value(dsum / double(count)) : Value(sum.dividedBy(count));
        default:
            // MIN and MAX over no values are Empty.
            if (!seen)
                return Value();
            return anyDouble ? Value(dbest) : Value(best);
        }
    }

    // checkReport needs only the constructor's compilation and the errors it throws.
    void checkOnly() {}

private:
    // --- Compilation ----------------------------------------------------------------------------
    void compile()
    {
        CompileScope scope;
        scope.datasets = &m_in.datasets;
        scope.report = m_def.name;
        // The scope lists the names of the input variables and of the definition's own variables,
        // so expressions may use either.
        for (auto it = m_in.variables.begin(); it != m_in.variables.end(); ++it)
            scope.variables << it.key();
        scope.variables << m_def.variables;
        // Declared fields are checked before any expression compiles.
        checkDeclaredFields();

        m_bands.resize(m_def.bands.size());
        for (size_t i = 0; i < m_def.bands.size(); ++i) {
            const BandDef& b = m_def.bands[i];
            CompiledBand& cb = m_bands[i];
            cb.def = &b;
            scope.line = b.line;
            if (!b.visibleIf.isEmpty())
                cb.visibleIf = compileExpression(b.visibleIf, scope);
            if (!b.condition.isEmpty())
                cb.condition = compileExpression(stripBrackets(b.condition), scope);
            if (b.kind == BandKind::MasterData) {
                // A master band that names an unknown dataset fails the whole report.
                cb.dataset = datasetIndex(b.dataset);
                if (cb.dataset < 0)
                    failAt(m_def.name, b.line, QStringLiteral("Die Datenquelle \"%1\" des Bandes %2 ist unbekannt.").arg(b.dataset, b.name));
            }
            for (const ObjectDef& o : b.objects) {
                CompiledObject co;
                co.def = &o;
                co.font = resolveFont(m_def.page.font, o.font);
                scope.line = o.line;
                // Program-set texts skip compileTemplate, so brackets in them print literally.
                if (o.textIsData) {
                    // A text the program set is data: printed as it stands.
                    if (!o.text.isEmpty())
                        co.text.parts.emplace_back(o.text);
                } else if (o.kind == ObjectKind::Text || o.kind == ObjectKind::QrCode) {
                    co.text = compileTemplate(o.text, scope);
                }
                if (!o.field.isEmpty())
                    co.field = compileExpression(stripBrackets(o.field), scope);
                if (!o.checkedIf.isEmpty())
                    co.checkedIf = compileExpression(o.checkedIf, scope);
                if (!o.decimalsField.isEmpty())
                    co.decimals = compileExpression(stripBrackets(o.decimalsField), scope);
                // fieldType comes from the single field the object prints. For a RichText it comes
                // from the field expression, and only when there is no stored rich text.
                if (o.kind == ObjectKind::Text)
                    co.fieldType = fieldType(singleField(co.text));
                else if (o.kind == ObjectKind::RichText && o.richText.isEmpty() && co.field)
                    co.fieldType = fieldType(singleField(*co.field));
                if (o.kind == ObjectKind::Picture)
                    co.image = staticImage(o);
                if (o.canGrow || o.canShrink)
                    cb.flexible = true;
                // Only visible growing texts make the band splittable; other growing objects just
                // make it flexible.
                if (o.canGrow && o.visible && (o.kind == ObjectKind::Text || o.kind == ObjectKind::RichText))
                    cb.splittable = true;
                cb.objects.push_back(std::move(co));
            }
        }
        // The structure must exist before the aggregate check, because it fills m_blockOfBand.
        buildStructure();
        // Aggregates may name only data bands of this definition, wherever they stand.
        for (const CompiledBand& cb : m_bands) {
            for (const ExprPtr& e : {cb.visibleIf, cb.condition})
                if (e)
                    checkAggregateBands(aggregatesOf(*e), cb.def->line);
            for (const CompiledObject& co : cb.objects) {
                checkAggregateBands(aggregatesOf(co.text), co.def->line);
                for (const ExprPtr& e : {co.field, co.checkedIf, co.decimals})
                    if (e)
                        checkAggregateBands(aggregatesOf(*e), co.def->line);
            }
        }
    }

    // The declared type of a field of the data handed over; Empty for none.
    Value::Type fieldType(std::pair<int, int> field) const
    {
        const auto [dataset, index] = field;
        if (dataset < 0 || size_t(dataset) >= m_in.datasets.size())
            return Value::Type::Empty;
        const RecordData* data = m_in.datasets[size_t(dataset)].data;
        if (!data || index < 0 || size_t(index) >= data->fields.size())
            return Value::Type::Empty;
        return data->fields[size_t(index)].type;
    }

    // Band names are compared in upper case. Only master data band names are registered, so an
    // aggregate naming a group or footer band fails.
    void checkAggregateBands(const std::vector<const AggregateCall*>& calls, int line) const
    {
        for (const AggregateCall* a : calls)
            if (!a->band.isEmpty() && !m_blockOfBand.contains(a->band.toUpper()))
                failAt(m_def.name, line, QStringLiteral("Das Datenband \"%1\" ist unbekannt.").arg(a->band));
    }

    // Every field the definition declares must be in the data the print hands over.
    void checkDeclaredFields() const
    {
        for (const DatasetDecl& decl : m_def.datasets) {
            // Declared datasets that the print does not hand over are skipped, not reported.
            const int index = datasetIndex(decl.name);
            if (index < 0)
                continue;
            for (const DatasetDecl::Field& field : decl.fields)
                if (m_in.datasets[size_t(index)].fieldIndex(field.name) < 0)
                    failAt(m_def.name, field.line,
                           QStringLiteral("Das Feld \"%1.%2\" fehlt in den Daten des Drucks.").arg(decl.name, field.name));
        }
    }

    static QString stripBrackets(const QString& text)
    {
        QString t = text.trimmed();
        // Only one pair of outer brackets is removed: "[[x]]" becomes "[x]".
        if (t.startsWith(u'[') && t.endsWith(u']'))
            t = t.mid(1, t.size() - 2);
        return t;
    }

    int datasetIndex(const QString& name) const
    {
        for (size_t i = 0; i < m_in.datasets.size(); ++i)
            if (m_in.datasets[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // The picture a definition names by file: only from inside the report folder, with ".."
    // and symbolic links resolved; a file that is missing leaves the picture empty. Pictures
    // the program sets (the logo) are data of their own.
    QImage staticImage(const ObjectDef& o) const
    {
        QImage image;
        // Embedded image data takes priority over any file name held in the text.
        if (!o.imageData.isEmpty()) {
            image.loadFromData(o.imageData);
            return image;
        }
        const QString file = o.text.trimmed();
        if (file.isEmpty() || m_in.baseFolder.isEmpty())
            return image;
        const QFileInfo info(QDir(m_in.baseFolder).filePath(file));
        // A missing file leaves the picture empty instead of failing the report.
        if (!info.exists())
            return image;
        const QString folder = QFileInfo(m_in.baseFolder).canonicalFilePath();
        const QString resolved = info.canonicalFilePath();
        // Both paths are canonical, so ".." or a link that leads outside the folder fails the
        // report. The appended slash keeps out a sibling folder whose name shares the prefix.
        if (folder.isEmpty() || resolved.isEmpty() || !resolved.startsWith(folder + u'/'))
            failAt(m_def.name, o.line, pictureOutsideMessage(o.text));
        image.load(resolved);
        return image;
    }

    void buildStructure()
    {
        // Walks the bands in order. A column header, group header or master that follows a master
        // closes the current block, while group footers and a footer attach to the open block.
        // Example: column header, group A, Data1, group footer, Data2 yields {header, A, Data1,
        // footer of A} and {Data2}.
        Block current;
        bool haveMaster = false;
        int previous = -1;
        auto pushBlock = [&] {
            // A block with headers but no master fails; an entirely empty block, as at the end, is
            // dropped.
            if (current.master < 0) {
                const int at = current.groupHeaders.empty() ? current.columnHeader : current.groupHeaders.front();
                if (at >= 0)
                    failAt(m_def.name, m_def.bands[size_t(at)].line,
                           QStringLiteral("Zum Band %1 gehört kein Datenband.").arg(m_def.bands[size_t(at)].name));
                return;
            }
            const int index = int(m_blocks.size());
            // Only the master band's name maps to the block, for aggregates that name a band.
            auto mark = [&](int band) {
                if (band >= 0 && !m_def.bands[size_t(band)].name.isEmpty())
                    m_blockOfBand.insert(m_def.bands[size_t(band)].name.toUpper(), index);
            };
            mark(current.master);
            m_blocks.push_back(current);
            current = Block();
            haveMaster = false;
        };
        for (size_t i = 0; i < m_def.bands.size(); ++i) {
            const BandDef& b = m_def.bands[i];
            const int index = int(i);
            switch (b.kind) {
            // For title, page header, page footer and summary only the first band of each kind is
            // kept.
            case BandKind::ReportTitle: m_title = m_title < 0 ? index : m_title; break;
            case BandKind::PageHeader: m_pageHeader = m_pageHeader < 0 ? index : m_pageHeader; break;
            case BandKind::PageFooter: m_pageFooter = m_pageFooter < 0 ? index : m_pageFooter; break;
            case BandKind::Summary: m_summary = m_summary < 0 ? index : m_summary; break;
            case BandKind::Child: {
                int parent = previous;
                // A child follows its named parent, matched ignoring case with the last match
                // winning, or else the band just before it, which may itself be a child.
                if (!b.parent.isEmpty())
                    for (size_t j = 0; j < m_def.bands.size(); ++j)
                        if (m_def.bands[j].name.compare(b.parent, Qt::CaseInsensitive) == 0)
                            parent = int(j);
                if (parent < 0 || parent == index)
                    failAt(m_def.name, b.line, QStringLiteral("Das Kindband %1 hat kein Band, dem es folgt.").arg(b.name));
                m_bands[size_t(parent)].children.push_back(index);
                break;
            }
            case BandKind::ColumnHeader:
                if (haveMaster)
                    pushBlock();
                current.columnHeader = index;
                break;
            case BandKind::GroupHeader:
                if (haveMaster)
                    pushBlock();
                current.groupHeaders.push_back(index);
                current.groupFooters.push_back(-1);
                break;
            case BandKind::MasterData:
                if (haveMaster)
                    pushBlock();
                current.master = index;
                haveMaster = true;
                break;
            case BandKind::GroupFooter: {
                if (!haveMaster)
                    failAt(m_def.name, b.line, QStringLiteral("Der Gruppenfuß %1 steht vor seinem Datenband.").arg(b.name));
                int level = -1;
                if (!b.group.isEmpty()) {
                    for (size_t k = 0; k < current.groupHeaders.size(); ++k)
                        if (m_def.bands[size_t(current.groupHeaders[k])].name.compare(b.group, Qt::CaseInsensitive) == 0)
                            level = int(k);
                } else {
                    // An unnamed footer takes the innermost group header that has no footer yet,
                    // so footers listed from inner to outer match in turn.
                    for (int k = int(current.groupHeaders.size()) - 1; k >= 0; --k)
                        if (current.groupFooters[size_t(k)] < 0) {
                            level = k;
                            break;
                        }
                }
                if (level < 0)
                    failAt(m_def.name, b.line, QStringLiteral("Zum Gruppenfuß %1 gehört kein Gruppenkopf.").arg(b.name));
                current.groupFooters[size_t(level)] = index;
                break;
            }
            case BandKind::Footer:
                if (!haveMaster)
                    failAt(m_def.name, b.line, QStringLiteral("Der Fuß %1 steht vor seinem Datenband.").arg(b.name));
                current.footer = index;
                break;
            }
            if (b.kind != BandKind::Child)
                previous = index;
            if (b.kind == BandKind::Child)
                previous = index;
        }
        pushBlock();
    }

    // --- Pages ------------------------------------------------------------------------------------
    bool printsOn(int band) const
    {
        // The test uses the number of the page currently being built.
        switch (m_def.bands[size_t(band)].printOn) {
        case PrintOn::All: return true;
        case PrintOn::First: return m_pageNo == 1;
        case PrintOn::NotFirst: return m_pageNo != 1;
        }
        return true;
    }

    void startPage()
    {
        // A reset requested by a group header closes the numbering section before the new page, so
        // that page becomes page 1.
        if (m_pendingReset) {
            closeSection();
            m_pageNo = 0;
            m_pendingReset = false;
        }
        PreparedPage page;
        page.landscape = m_def.page.landscape;
        // Landscape swaps the paper's width and height.
        page.width = m_def.page.landscape ? m_def.page.paperHeight : m_def.page.paperWidth;
        page.height = m_def.page.landscape ? m_def.page.paperWidth : m_def.page.paperHeight;
        m_out.pages.push_back(std::move(page));
        ++m_pageNo;
        m_pageFinished = false;
        m_y = 0;
        // Footer height is reserved only when the footer will print on this page. Only the static
        // visible flag is checked here, not visibleIf.
        m_footerHeight = (m_pageFooter >= 0 && m_def.bands[size_t(m_pageFooter)].visible && printsOn(m_pageFooter))
                             ? m_def.bands[size_t(m_pageFooter)].height
                             : 0;
        m_limit = m_def.printableHeight() - m_footerHeight;
        // The page's rows begin after the last row printed before it: a group footer that moves
        // here still reads its last row, which stays counted on the page before.
        m_pageRowStart = m_lastPrinted + 1;
        const Scope savedScope = m_scope;
        const int savedLevel = m_scopeLevel;
        // While m_inPageStart is set, printBand skips all fit checks, so bands printed while a
        // page starts or ends never trigger a page break.
        m_inPageStart = true;
        if (!m_titlePrinted && m_title >= 0) {
            m_titlePrinted = true;
            m_scope = Scope::Report;
            printBand(m_title);
        }
        m_titlePrinted = true;
        if (m_pageHeader >= 0 && printsOn(m_pageHeader)) {
            m_scope = Scope::Page;
            printBand(m_pageHeader);
        }
        // While a block prints rows, headers marked for reprint repeat: first the column header,
        // then only the groups already begun, as counted by m_activeGroups.
        if (m_reprint && m_block >= 0) {
            const Block& block = m_blocks[size_t(m_block)];
            if (block.columnHeader >= 0 && m_def.bands[size_t(block.columnHeader)].reprintOnNewPage) {
                m_scope = Scope::Block;
                printBand(block.columnHeader);
            }
            for (size_t k = 0; k < m_activeGroups && k < block.groupHeaders.size(); ++k) {
                if (m_def.bands[size_t(block.groupHeaders[k])].reprintOnNewPage) {
                    m_scope = Scope::Group;
                    m_scopeLevel = int(k);
                    printBand(block.groupHeaders[k]);
                }
            }
        }
        m_inPageStart = false;
        m_scope = savedScope;
        m_scopeLevel = savedLevel;
        // Everything above this point is header; pageHasBody compares against it.
        m_bodyStart = m_y;
    }

    void finishPage()
    {
        // A page's footer is printed at most once, however often finishPage is called.
        if (m_pageFinished)
            return;
        m_pageFinished = true;
        if (m_footerHeight > 0 && m_pageFooter >= 0) {
            const Scope savedScope = m_scope;
            m_scope = Scope::Page;
            m_inPageStart = true;
            // The footer sits at the bottom of the printable area, in the space startPage reserved
            // for it.
            m_y = m_def.printableHeight() - m_footerHeight;
            printBand(m_pageFooter);
            m_inPageStart = false;
            m_scope = savedScope;
        }
    }

    void breakPage()
    {
        finishPage();
        startPage();
    }

    void closeSection()
    {
        const int end = int(m_out.pages.size());
        // A section with no new pages is not recorded.
        if (end > m_sectionStart)
            m_sections.emplace_back(m_sectionStart, end);
        m_sectionStart = end;
    }

    // Becomes true once anything beyond the page's own headers has been placed, with a tolerance
    // of 0.001 mm.
    bool pageHasBody() const { return m_y > m_bodyStart + 0.001; }

    // --- Bands ------------------------------------------------------------------------------------
    bool bandVisible(const CompiledBand& cb) const
    {
        if (!cb.def->visible)
            return false;
        return !cb.visibleIf || evaluateCondition(*cb.visibleIf, *this);
    }

    double evaluateBand(const CompiledBand& cb, std::vector<PreparedItem>& items) const
    {
        return evaluateBand(cb, items, nullptr);
    }

    // Builds the band's items relative to its top and returns the band height. The optional
    // vector, aligned with the items, flags which items may later split across pages.
    double evaluateBand(const CompiledBand& cb, std::vector<PreparedItem>& items, std::vector<char>* splittable) const
    {
        items.clear();
        if (splittable)
            splittable->clear();
        const BandDef& b = *cb.def;
        struct Placed {
            double top, origBottom, height;
        };
        std::vector<Placed> placed;
        placed.reserve(cb.objects.size());
        for (const CompiledObject& co : cb.objects) {
            const ObjectDef& o = *co.def;
            if (!o.visible)
                continue;
            PreparedItem item;
            double height = o.height;
            // makeItem returns false only for a kind it does not handle; such objects are left
            // out.
            if (!makeItem(co, item, height))
                continue;
            placed.push_back({o.top, o.top + o.height, height});
            item.rect = QRectF(o.left, o.top, o.width, height);
            if (item.kind == ItemKind::QrCode) {
                // Square, scaled by the object's zoom (the QR scale of the settings).
                const double side = std::min(o.width, o.height) * o.zoom;
                item.rect.setSize(QSizeF(side, side));
            }
            if (splittable)
                splittable->push_back(o.canGrow && (item.kind == ItemKind::Text || item.kind == ItemKind::RichText));
            items.push_back(std::move(item));
        }
        // Without growing or shrinking objects the designed height holds.
        if (!cb.flexible)
            return b.height;
        // Objects below one that grew or shrank move with it.
        std::vector<size_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Items are handled from top to bottom, and the stable sort keeps definition order for
        // equal tops.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) { return placed[a].top < placed[c].top; });
        std::vector<double> shift(items.size(), 0);
        double bottom = 0;
        bool shrinkable = false;
        for (size_t oi = 0; oi < order.size(); ++oi) {
            const size_t i = order[oi];
            double delta = 0;
            bool any = false;
            // An item moves down by the largest growth, including that item's own shift, of any
            // item whose designed bottom lies above its top, with 0.01 mm tolerance. Example: a
            // text at 0–5 mm that grew to 12 mm pushes an item at 6 mm down by 7 mm.
            for (size_t oj = 0; oj < oi; ++oj) {
                const size_t j = order[oj];
                if (placed[j].origBottom <= placed[i].top + 0.01) {
                    const double d = shift[j] + placed[j].height - (placed[j].origBottom - placed[j].top);
                    delta = any ? std::max(delta, d) : d;
                    any = true;
                }
            }
            shift[i] = any ? delta : 0;
            items[i].rect.translate(0, shift[i]);
            bottom = std::max(bottom, items[i].rect.bottom());
        }
        for (const CompiledObject& co : cb.objects)
            if (co.def->canShrink)
                shrinkable = true;
        if (shrinkable) {
            // The band keeps its empty space below the objects, as designed.
            double designedBottom = 0;
            for (const Placed& p : placed)
                designedBottom = std::max(designedBottom, p.origBottom);
            // Example: a 20 mm band whose objects end at 15 mm keeps 5 mm below the new bottom, so
            // it can end up smaller than designed.
            return std::max(0.0, bottom + std::max(0.0, b.height - designedBottom));
        }
        // Without shrinking objects the band never gets smaller than its designed height.
        return std::max(b.height, bottom);
    }

    bool makeItem(const CompiledObject& co, PreparedItem& item, double& height) const
    {
        const ObjectDef& o = *co.def;
        item.objectName = o.name;
        item.fieldType = co.fieldType;
        item.font = co.font;
        item.align = o.align;
        item.valign = o.valign;
        item.wordWrap = o.wordWrap;
        item.frame = o.frame;
        item.frameWidth = o.frameWidth;
        item.color = o.color;
        item.fill = o.fill;
        switch (o.kind) {
        case ObjectKind::Text: {
            item.kind = ItemKind::Text;
            // The decimals field is evaluated for each item; -1 leaves the format's own decimals.
            const int decimals = co.decimals ? int(evaluate(*co.decimals, *this).toInt64()) : -1;
            // Hide-zero applies only to a text made of a single expression; a numeric zero then
            // prints as an empty text.
            if (o.hideZero && co.text.parts.size() == 1 && !co.text.isPlain()) {
                const Value v = evaluate(*std::get<ExprPtr>(co.text.parts[0]), *this);
                if ((v.type() == Value::Type::Int || v.type() == Value::Type::Money || v.type() == Value::Type::Double)
                    && v.toDouble() == 0)
                    item.text.clear();
                else
                    item.text = evaluateTemplate(co.text, *this, o.format, decimals);
            } else {
                // A plain text prints as written, without evaluation.
                item.text = co.text.isPlain() && !co.text.parts.empty() ? std::get<QString>(co.text.parts[0])
                                                                         : evaluateTemplate(co.text, *this, o.format, decimals);
            }
            if (o.canGrow || o.canShrink) {
                // Height is measured at the object's width plus 0.4 mm, the same slack divideItem
                // uses. An empty text needs 0, so a shrinking object can collapse to zero height.
                const double needed = item.text.isEmpty() ? 0 : textHeightMm(item.text, item.font, o.width, o.wordWrap) + 0.4;
                if (o.canGrow && needed > height)
                    height = needed;
                if (o.canShrink && needed < height)
                    height = needed;
            }
            return true;
        }
        case ObjectKind::RichText: {
            item.kind = ItemKind::RichText;
            // Rich text comes from the stored rich text, else from the field's value, else from
            // the object's text.
            const QString stored = !o.richText.isEmpty() ? o.richText
                                   : co.field       ? evaluate(*co.field, *this).toString()
                                                    : o.text;
            item.html = richTextToHtml(stored);
            item.text = richTextToPlain(stored);
            if (o.canGrow || o.canShrink) {
                const double needed = item.text.trimmed().isEmpty() ? 0 : richTextHeightMm(item.html, item.font, o.width);
                if (o.canGrow && needed > height)
                    height = needed;
                if (o.canShrink && needed < height)
                    height = needed;
            }
            return true;
        }
        case ObjectKind::Picture:
            item.kind = ItemKind::Image;
            if (co.field) {
                const Value v = evaluate(*co.field, *this);
                // When the field's bytes are no image, the item's image stays empty.
                item.image.loadFromData(v.toBytes());
            } else {
                item.image = co.image;
            }
            return true;
        case ObjectKind::QrCode: {
            item.kind = ItemKind::QrCode;
            // QR content comes from the field or else from the template, and is encoded as UTF-8.
            item.text = co.field ? evaluate(*co.field, *this).toString() : evaluateTemplate(co.text, *this);
            item.modules = encodeQrCode(item.text.toUtf8());
            return true;
        }
        case ObjectKind::Line: item.kind = ItemKind::Line; return true;
        case ObjectKind::Rect: item.kind = ItemKind::Rect; return true;
        case ObjectKind::CheckBox:
            item.kind = ItemKind::CheckBox;
            // The condition takes priority over the field, and a checkbox with neither prints
            // unchecked.
            item.checked = co.checkedIf ? evaluateCondition(*co.checkedIf, *this)
                         : co.field     ? truthy(evaluate(*co.field, *this))
                                        : false;
            return true;
        }
        return false;
    }

    // Tolerance in millimetres for every fit comparison.
    static constexpr double Eps = 0.001;
    // The least of a growing text that starts on a page before the rest follows on the next.
    static constexpr double LeastSplitMm = 4.0;

    // The height of a band as it would print now (0 when hidden).
    double bandHeight(int index) const
    {
        const CompiledBand& cb = m_bands[size_t(index)];
        if (!bandVisible(cb))
            return 0;
        if (!cb.flexible)
            return cb.def->height;
        std::vector<PreparedItem> items;
        return evaluateBand(cb, items);
    }

    double heightWithChildren(int index) const
    {
        const double own = bandHeight(index);
        // A visible band of height 0 still counts its children, while a hidden band hides them
        // too.
        if (own <= 0 && !bandVisible(m_bands[size_t(index)]))
            return 0;
        double total = own;
        for (int child : m_bands[size_t(index)].children)
            total += heightWithChildren(child);
        return total;
    }

    // What of a band must fit below the band before it, on the same page: all of it with its
    // children when it keeps together; the first lines of a growing text; else the band and
    // the start of its first child (a child never starts a page alone).
    double leastStart(int index) const
    {
        const CompiledBand& cb = m_bands[size_t(index)];
        if (!bandVisible(cb))
            return 0;
        if (cb.def->keepTogether)
            return heightWithChildren(index);
        const double own = bandHeight(index);
        // A splittable band needs its designed height or 4 mm, whichever is larger, but never more
        // than its actual height: designed at 10 mm and grown to 40 mm, it needs 10 mm.
        if (cb.splittable)
            return std::min(own, std::max(cb.def->height, LeastSplitMm));
        // Otherwise the band needs its own height plus the least start of its first child that
        // needs any space.
        for (int child : cb.children)
            if (const double c = leastStart(child); c > 0)
                return own + c;
        return own;
    }

    // The body of a continuation page, as this page's headers leave it.
    double pageCapacity() const { return m_limit - m_bodyStart; }

    bool needsNewPage(double need) const
    {
        // A break happens only when the need overflows, the page already has body content, and the
        // need would fit on a fresh page; otherwise breaking would gain nothing.
        return m_y + need > m_limit + Eps && pageHasBody() && need <= pageCapacity() + Eps;
    }

    // Moves items from band coordinates to page coordinates (margins plus m_y), optionally
    // stretches short cells down to the row height, then advances m_y.
    void placeItems(double height, bool cellsFillRow = false)
    {
        PreparedPage& page = m_out.pages.back();
        const double dx = m_def.page.left;
        const double dy = m_def.page.top + m_y;
        for (PreparedItem& item : m_items) {
            if (cellsFillRow && item.rect.bottom() < height)
                item.rect.setBottom(height);
            item.rect.translate(dx, dy);
            page.items.push_back(std::move(item));
        }
        m_items.clear();
        m_y += height;
    }

    void printBand(int index)
    {
        const CompiledBand& cb = m_bands[size_t(index)];
        if (!bandVisible(cb))
            return;
        std::vector<char> splittable;
        double height = evaluateBand(cb, m_items, &splittable);
        if (!m_inPageStart) {
            double need = height;
            // A keep-together band needs room for all its children as well.
            if (cb.def->keepTogether) {
                for (int child : cb.children)
                    need += heightWithChildren(child);
            } else if (cb.splittable && !cb.def->printAtBottom) {
                need = 0; // breaks at a line boundary below
            } else {
                for (int child : cb.children)
                    if (const double c = leastStart(child); c > 0) {
                        need += c;
                        break;
                    }
            }
            if (needsNewPage(need)) {
                breakPage();
                // The band is evaluated again because PAGE changed.
                height = evaluateBand(cb, m_items, &splittable); // page numbers of the new page
            }
            // What still does not fit breaks at a line boundary, page after page.
            while (m_y + height > m_limit + Eps) {
                std::vector<PreparedItem> tail;
                std::vector<char> tailSplittable;
                double headHeight = 0, tailHeight = 0;
                if (cb.splittable
                    && splitItems(m_limit - m_y, height, splittable, tail, tailSplittable, headHeight, tailHeight)) {
                    placeItems(headHeight, cb.def->cellsFillRow);
                    breakPage();
                    m_items = std::move(tail);
                    splittable = std::move(tailSplittable);
                    height = tailHeight;
                    continue;
                }
                // On a page with nothing but headers, another break would not help.
                if (!pageHasBody())
                    break; // taller than a page and nothing to break at: printed as it is
                breakPage();
                // On the new page the band is evaluated again, and the loop checks the fit again.
                height = evaluateBand(cb, m_items, &splittable);
            }
            // Print-at-bottom pushes the band down so it ends where the footer's space begins.
            if (cb.def->printAtBottom)
                m_y = std::max(m_y, m_limit - height);
        }
        placeItems(height, cb.def->cellsFillRow);
        // Children print after their parent, and each one checks its own fit.
        for (int child : cb.children)
            printBand(child);
    }

    // Splits the band's items (m_items, relative to the band's top) where `room` ends: what
    // lies above stays in m_items, growing texts that cross the line are divided between two
    // lines of text, anything else crossing it moves below. False when nothing would stay.
    bool splitItems(double room, double height, const std::vector<char>& splittable, std::vector<PreparedItem>& tail,
                    std::vector<char>& tailSplittable, double& headHeight, double& tailHeight)
    {
        const size_t n = m_items.size();
        double cut = room;
        std::vector<PreparedItem> heads(n), tails(n);
        std::vector<char> divided(n, 0);
        // Moving the cut up to the top of an item that cannot split may make another item cross
        // the new cut, so the scan repeats until nothing moves; the divided flags reset on each
        // pass.
        for (bool moved = true; moved;) {
            moved = false;
            std::fill(divided.begin(), divided.end(), 0);
            for (size_t i = 0; i < n && !moved; ++i) {
                const QRectF& r = m_items[i].rect;
                if (r.top() >= cut - Eps || r.bottom() <= cut + Eps)
                    continue;
                if (splittable[i] && divideItem(m_items[i], cut - r.top(), heads[i], tails[i])) {
                    divided[i] = 1;
                    continue;
                }
                cut = r.top();
                moved = true;
            }
        }
        // With nothing left above the cut, the head would be empty.
        if (cut <= Eps)
            return false;
        std::vector<PreparedItem> head;
        tail.clear();
        tailSplittable.clear();
        // Items below a divided text move by as much as its rest differs from its old bottom.
        std::vector<std::pair<double, double>> grown; // old bottom, shift
        for (size_t i = 0; i < n; ++i)
            if (divided[i])
                grown.emplace_back(m_items[i].rect.bottom(), tails[i].rect.height() - (m_items[i].rect.bottom() - cut));
        double shiftMax = 0;
        for (size_t i = 0; i < n; ++i) {
            const QRectF& r = m_items[i].rect;
            if (divided[i]) {
                head.push_back(std::move(heads[i]));
                tail.push_back(std::move(tails[i]));
                tailSplittable.push_back(1);
            } else if (r.bottom() <= cut + Eps && r.top() < cut - Eps) {
                head.push_back(m_items[i]);
            } else if (r.top() < cut - Eps && r.height() <= Eps) {
                head.push_back(m_items[i]); // a line on the border
            } else {
                PreparedItem item = m_items[i];
                double shift = 0;
                for (const auto& [bottom, by] : grown)
                    if (r.top() >= bottom - Eps)
                        shift = std::max(shift, by);
                shiftMax = std::max(shiftMax, shift);
                // Items moved to the tail are measured from the cut, so they start at 0 on the
                // next page, plus the shift of any divided text above them.
                item.rect.translate(0, shift - cut);
                tail.push_back(std::move(item));
                tailSplittable.push_back(splittable[i]);
            }
        }
        // The tail is at least the band's remainder below the cut plus the largest shift, and at
        // least as tall as its lowest item.
        tailHeight = std::max(0.0, height - cut) + shiftMax;
        for (const PreparedItem& item : tail)
            tailHeight = std::max(tailHeight, item.rect.bottom());
        // The head always takes exactly the room up to the cut, even where its items end sooner.
        headHeight = cut;
        m_items = std::move(head);
        return true;
    }

    // Divides a growing text at the last line that ends within `room` millimetres.
    bool divideItem(const PreparedItem& item, double room, PreparedItem& head, PreparedItem& tail) const
    {
        head = item;
        tail = item;
        if (item.kind == ItemKind::Text) {
            // The slack matches makeItem, so a divided text measures the way the layout measured
            // it.
            constexpr double Slack = 0.4; // as the layout measures a growing text
            if (!splitTextAtLine(item.text, item.font, item.rect.width(), item.wordWrap, room - Slack, head.text, tail.text))
                return false;
            head.rect.setHeight(textHeightMm(head.text, head.font, head.rect.width(), head.wordWrap) + Slack);
            tail.rect = QRectF(item.rect.left(), 0, item.rect.width(),
                               textHeightMm(tail.text, tail.font, tail.rect.width(), tail.wordWrap) + Slack);
        } else {
            RichTextParts parts;
            if (!splitRichTextAtLine(item.html, item.font, item.rect.width(), room, parts))
                return false;
            head.html = parts.headHtml;
            head.text = parts.headText;
            tail.html = parts.tailHtml;
            tail.text = parts.tailText;
            head.rect.setHeight(richTextHeightMm(head.html, head.font, head.rect.width()));
            tail.rect = QRectF(item.rect.left(), 0, item.rect.width(), richTextHeightMm(tail.html, tail.font, tail.rect.width()));
        }
        // A head still taller than the room counts as a failure, and the item then moves whole.
        return head.rect.height() <= room + Eps;
    }

    // --- Data -------------------------------------------------------------------------------------
    void printBlock(int blockIndex)
    {
        const Block& block = m_blocks[size_t(blockIndex)];
        const CompiledBand& master = m_bands[size_t(block.master)];
        // A hidden master hides its whole block, headers and footers included; an empty dataset
        // does the same.
        if (!master.def->visible)
            return;
        const int ds = master.dataset;
        const RecordData* data = m_in.datasets[size_t(ds)].data;
        const int n = data ? int(data->rows.size()) : 0;
        if (n == 0)
            return;
        m_block = blockIndex;
        const size_t groups = block.groupHeaders.size();
        // The group keys of every row, read once.
        std::vector<std::vector<QString>> keys(groups, std::vector<QString>(size_t(n)));
        for (int r = 0; r < n; ++r) {
            m_rows[size_t(ds)] = r;
            for (size_t k = 0; k < groups; ++k) {
                const Value v = evaluate(*m_bands[size_t(block.groupHeaders[k])].condition, *this);
                keys[k][size_t(r)] = QString::number(int(v.type())) + u'|' + v.toString();
            }
        }
        m_groupStart.assign(groups, 0);
        m_groupEnd.assign(groups, n - 1);
        m_activeGroups = 0;
        m_row = 0;
        m_rows[size_t(ds)] = 0;
        // From here on, page aggregates count this block's rows starting from its first row.
        m_pageBlock = blockIndex;
        m_pageRowStart = 0;
        m_lastPrinted = -1;
        if (block.columnHeader >= 0) {
            m_scope = Scope::Block;
            printBand(block.columnHeader);
        }
        m_reprint = true;
        // Returns the outermost level whose key differs from the row before, the number of groups
        // when none differs, and 0 for the first row. Keys (A,1), (A,2), (B,1): row 1 gives 1 and
        // row 2 gives 0.
        auto changedLevel = [&](int r) {
            if (r == 0)
                return 0;
            for (size_t k = 0; k < groups; ++k)
                if (keys[k][size_t(r)] != keys[k][size_t(r - 1)])
                    return int(k);
            return int(groups);
        };
        for (int r = 0; r < n; ++r) {
            const int changed = changedLevel(r);
            if (r > 0 && changed < int(groups)) {
                // Footers of closing groups print innermost first while the previous row is
                // current, so they read the group's last row.
                m_rows[size_t(ds)] = r - 1;
                m_row = r - 1;
                for (int k = int(groups) - 1; k >= changed; --k)
                    printGroupFooter(block, k);
            }
            m_rows[size_t(ds)] = r;
            m_row = r;
            for (int k = changed; k < int(groups); ++k) {
                m_groupStart[size_t(k)] = r;
                int end = r;
                // A group at level k runs on while later rows change only deeper levels.
                while (end + 1 < n && changedLevel(end + 1) > k)
                    ++end;
                m_groupEnd[size_t(k)] = end;
            }
            if (changed < int(groups)) {
                m_activeGroups = size_t(changed);
                // When the first row of a new group would be separated from its headers, the page
                // breaks first.
                keepHeadersWithData(block, changed, r);
            }
            // m_activeGroups counts the groups begun, so a page break inside header k reprints
            // only the outer headers.
            for (int k = changed; k < int(groups); ++k) {
                m_activeGroups = size_t(k);
                printGroupHeader(block, k, r);
                m_activeGroups = size_t(k) + 1;
            }
            // The first row never breaks, so it stays below the column header.
            if (master.def->startNewPage && r > 0 && pageHasBody())
                breakPage();
            m_scope = Scope::Running;
            printBand(block.master);
            // Page aggregates and the next page's first row read this value.
            m_lastPrinted = r;
        }
        // The final footers read the last row.
        m_rows[size_t(ds)] = n - 1;
        m_row = n - 1;
        for (int k = int(groups) - 1; k >= 0; --k)
            printGroupFooter(block, k);
        m_activeGroups = 0;
        if (block.footer >= 0) {
            m_scope = Scope::Block;
            printBand(block.footer);
        }
        m_reprint = false;
        m_groupStart.clear();
        m_groupEnd.clear();
        m_block = -1;
    }

    // Group headers never stand alone at the bottom of a page: when the headers that begin
    // here and the start of the first row do not fit, they begin the next page.
    void keepHeadersWithData(const Block& block, int from, int row)
    {
        const BandDef& first = m_def.bands[size_t(block.groupHeaders[size_t(from)])];
        // Such a header breaks the page itself in printGroupHeader, so nothing is measured here.
        if ((first.startNewPage || first.resetPageNumbers) && row > 0 && pageHasBody())
            return; // it begins a page anyway
        const Scope savedScope = m_scope;
        const int savedLevel = m_scopeLevel;
        double need = 0;
        for (int k = from; k < int(block.groupHeaders.size()); ++k) {
            m_scope = Scope::Group;
            m_scopeLevel = k;
            // Headers are measured in their group scope so that their aggregates match what will
            // print.
            need += heightWithChildren(block.groupHeaders[size_t(k)]);
        }
        m_scope = Scope::Running;
        need += leastStart(block.master);
        m_scope = savedScope;
        m_scopeLevel = savedLevel;
        if (needsNewPage(need))
            breakPage();
    }

    void printGroupHeader(const Block& block, int level, int row)
    {
        const int index = block.groupHeaders[size_t(level)];
        const BandDef& b = m_def.bands[size_t(index)];
        // A page-number reset always needs a fresh page. When the current page is still empty, it
        // is removed and rebuilt so its headers show page 1.
        if (b.resetPageNumbers && row > 0) {
            m_pendingReset = true;
            if (pageHasBody()) {
                breakPage();
            } else {
                // The fresh page belongs to the new numbering: make it again.
                m_out.pages.pop_back();
                --m_pageNo;
                startPage();
            }
        } else if (b.startNewPage && row > 0 && pageHasBody()) {
            // The first group of a block stays below the block's column header.
            breakPage();
        }
        m_scope = Scope::Group;
        m_scopeLevel = level;
        printBand(index);
    }

    void printGroupFooter(const Block& block, int level)
    {
        const int index = block.groupFooters[size_t(level)];
        if (index < 0)
            return;
        m_scope = Scope::Group;
        m_scopeLevel = level;
        printBand(index);
    }

    const LayoutInput& m_in;
    const ReportDefinition& m_def;
    std::vector<CompiledBand> m_bands;
    std::vector<Block> m_blocks;
    QHash<QString, int> m_blockOfBand;
    int m_title = -1, m_pageHeader = -1, m_pageFooter = -1, m_summary = -1;

    PreparedReport m_out;
    std::vector<PreparedItem> m_items;
    // The current row of each dataset, indexed like the input datasets.
    mutable std::vector<int> m_rows;
    // m_y is the position below the top margin; m_limit is where the body ends, above the footer.
    double m_y = 0, m_limit = 0, m_bodyStart = 0, m_footerHeight = 0;
    qint64 m_pageNo = 0;
    // The index of the first page of the numbering section still open.
    int m_sectionStart = 0;
    std::vector<std::pair<int, int>> m_sections;
    bool m_pendingReset = false;
    // Starts true so finishing before the first page does nothing.
    bool m_pageFinished = true;
    bool m_inPageStart = false;
    bool m_titlePrinted = false;
    bool m_reprint = false;

    int m_block = -1;
    int m_row = 0;
    int m_pageBlock = -1; // the block whose rows m_pageRowStart..m_lastPrinted are
    int m_pageRowStart = 0;
    int m_lastPrinted = -1;
    // The number of group headers begun in the current block, which limits reprinting on new
    // pages.
    size_t m_activeGroups = 0;
    std::vector<int> m_groupStart, m_groupEnd;
    Scope m_scope = Scope::Report;
    int m_scopeLevel = 0;
};

} // namespace

// Throws Error with the report name and line when compilation fails.
PreparedReport layoutReport(const LayoutInput& input)
{
    Layouter layouter(input);
    return layouter.run();
}

// Runs compilation only, so every definition error surfaces as an Error without any pages being
// laid out.
void checkReport(const LayoutInput& input)
{
    Layouter layouter(input);
    layouter.checkOnly();
}

} // namespace qel::reports
