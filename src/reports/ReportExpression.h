#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"

#include <QString>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace qel::reports {

// A dataset as the report sees it: a name ("frxTab") over rows held elsewhere.
struct ReportDataset {
    QString name;
    const RecordData* data = nullptr;
    int fieldIndex(const QString& field) const; // case-insensitive, -1 when missing
};

struct ExprNode;
using ExprPtr = std::shared_ptr<const ExprNode>;

enum class AggregateKind { Sum, Count, Min, Max, Avg };

struct AggregateCall {
    AggregateKind kind = AggregateKind::Sum;
    ExprPtr argument;  // null for COUNT
    QString band;      // the data band whose rows count; empty: the band of the dataset
    int dataset = -1;  // the dataset the argument reads (-1: none / the band's)
};

// What an expression reads while the report is laid out.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value fieldValue(int dataset, int field) const = 0;
    // PAGE, TOTALPAGES, DATE, TIME, LINE and the report's own variables (upper-case names).
    virtual Value variable(const QString& name) const = 0;
    virtual Value aggregate(const AggregateCall& call) const = 0;
};

// Names an expression may use besides datasets: the engine's variables and the report's own.
struct CompileScope {
    const std::vector<ReportDataset>* datasets = nullptr;
    QStringList variables; // upper case
    QString report;
    int line = 0;
};

// Expressions: fields (frxTab.NAME, frxTab."NAME", <frxTab."NAME">), 'texts', numbers,
// + - * /, = <> < > <= >=, and, or, not, parentheses, the variables Page, TotalPages, Date,
// Time, Line, and the functions SUM(expr[, band]), COUNT([band]), MIN, MAX, AVG, Trim,
// Upper, Lower, Length, Copy(text, from, count), IIF(cond, a, b), FormatFloat(fmt, value),
// FormatDateTime(fmt, value), IsEmpty(value).
// Throws qel::Error "Report X, Zeile N: ..." for a bad text, an unknown dataset or field.
ExprPtr compileExpression(const QString& text, const CompileScope& scope);
Value evaluate(const ExprNode& node, const EvalContext& context);
bool evaluateCondition(const ExprNode& node, const EvalContext& context);
// True for a value that counts as true in a condition (J, true, non-zero, non-empty text).
bool truthy(const Value& value);

// A text with embedded expressions in brackets: "Seite [Page] von [TotalPages]".
// "[[" stands for a bracket of its own.
struct TextTemplate {
    std::vector<std::variant<QString, ExprPtr>> parts;
    bool usesTotalPages = false;
    bool isPlain() const { return parts.size() <= 1 && (parts.empty() || std::holds_alternative<QString>(parts[0])); }
};
TextTemplate compileTemplate(const QString& text, const CompileScope& scope);
// The text: literal parts as written, each expression's value under the format.
QString evaluateTemplate(const TextTemplate& tpl, const EvalContext& context, const QString& format = {},
                       int decimals = -1);
bool expressionUsesTotalPages(const ExprNode& node);
// The data field an expression reads when it is that field alone, and the field a text prints
// when it is one such expression with at most blanks around it: {dataset, field}; {-1, -1}
// otherwise (a literal, a sum, a text built from several fields).
std::pair<int, int> singleField(const ExprNode& node);
std::pair<int, int> singleField(const TextTemplate& tpl);
// The aggregate calls of an expression and of a template (to check the bands they name).
std::vector<const AggregateCall*> aggregatesOf(const ExprNode& node);
std::vector<const AggregateCall*> aggregatesOf(const TextTemplate& tpl);

} // namespace qel::reports
