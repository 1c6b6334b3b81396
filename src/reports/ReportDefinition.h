#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qel::reports {

// A report definition as read from its XML text (format: src/reports/REPORT_FORMAT.md).
// Lengths are millimetres, font sizes points. The definition is a plain value: the report
// module changes memo texts, visibility and group flags on its own copy before preparing.

enum class Align { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct FontDef {
    QString family;
    double size = 0; // 0: inherit
    int bold = -1;   // -1 inherit, 0 no, 1 yes
    int italic = -1;
    int underline = -1;
};

enum class ObjectKind { Text, Picture, RichText, QrCode, Line, Rect, CheckBox };

struct ObjectDef {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    int line = 0; // line of the definition text, for messages
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    FontDef font;
    Align align = Align::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    bool canGrow = false;
    bool canShrink = false;
    bool hideZero = false;
    QString frame;       // "all" or a list of "left,top,right,bottom"; empty: none
    double frameWidth = 0.2;
    QColor color;        // text / line colour; invalid: black
    QColor fill;         // background; invalid: none
    QString text;        // text with [expressions]; a picture's file; the QR code's content
    QString field;       // data field of a rich text, picture or check box ("frxTab.FELD")
    QString format;      // "%2.2n", ",0.00", "dd.mm.yyyy", ...
    QString decimalsField; // field giving the decimals of a number format
    QString checkedIf;   // check box: expression; empty: the field's value is J/true
    double zoom = 1.0;   // QR code scale
    QByteArray imageData; // picture data set at run time (SetLogo)
    QString richText;    // rich text set at run time (SetRichText), RTF or plain
    // The program set `text` (SetMemoText): it is printed as it stands, brackets and all,
    // never read as expressions.
    bool textIsData = false;
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    PageFooter,
    ColumnHeader, // header of a data list, repeated on every page when reprint is set
    GroupHeader,
    MasterData,
    Child,
    GroupFooter,
    Footer,
    Summary
};

enum class PrintOn { All, First, NotFirst };

struct BandDef {
    BandKind kind = BandKind::MasterData;
    QString name;
    int line = 0;
    double height = 0;
    bool visible = true;
    QString visibleIf;      // expression; the band prints only where it is true
    PrintOn printOn = PrintOn::All; // page header and footer
    bool reprintOnNewPage = false;  // column and group headers
    QString dataset;        // master data
    QString condition;      // group header: the expression whose change starts a group
    bool startNewPage = false;      // group header, master data
    bool resetPageNumbers = false;  // group header
    QString group;          // group footer: the name of its header; empty: nesting order
    QString parent;         // child: the band it follows
    bool keepTogether = false;      // moves to the next page with its children when they fit there
    bool printAtBottom = false;     // footers and summary: at the bottom of the page they end on
    bool cellsFillRow = false;      // a table's row: every cell reaches down to the tallest one
    std::vector<ObjectDef> objects;
};

struct PageDef {
    double paperWidth = 210, paperHeight = 297;
    bool landscape = false;
    double left = 10, right = 10, top = 10, bottom = 10;
    FontDef font{QStringLiteral("DejaVu Sans"), 10, 0, 0, 0};
};

// A dataset the definition reads, with the fields it may name (checked when it loads, and
// against the print's data when it is prepared).
struct DatasetDecl {
    QString name;
    int line = 0;
    struct Field {
        QString name;
        int line = 0;
    };
    std::vector<Field> fields;
};

struct ReportDefinition {
    QString name;
    QString title;
    PageDef page;
    std::vector<DatasetDecl> datasets;
    QStringList variables; // report variables the program sets (upper case)
    std::vector<BandDef> bands;

    double printableWidth() const;
    double printableHeight() const;
    BandDef* findBand(const QString& name);
    const BandDef* findBand(const QString& name) const;
    // Object names are matched without regard to case.
    ObjectDef* findObject(const QString& name);
    std::vector<ObjectDef*> allObjects();
};

// Reads a definition. Throws qel::Error with the German message naming the report and the
// line ("Report X, Zeile 7: ...") for anything the format does not know: an element, an
// attribute, a value. Expressions and field names are checked by Report::loadFromText.
ReportDefinition parseReportDefinition(const QString& text, const QString& reportName);

// The refusal of a picture file that does not lie inside the report folder.
QString pictureOutsideMessage(const QString& file);

} // namespace qel::reports
