/*
 * Compiles the report language's expression text into trees of ExprNode and evaluates them against
 * an EvalContext. Lexer cuts the text into tokens, and ExprParser parses them by recursive
 * descent, from lowest to highest precedence: or, and, not, comparison, + and -, * and /, unary
 * minus, primary. The parser bounds both its own recursion and the depth of the finished tree.
 * evaluate walks a tree, taking fields, variables and aggregates from the context. compileTemplate
 * splits text into literal parts and [expression] parts, and evaluateTemplate joins their
 * formatted results. Every compile error is thrown as Error, carrying the report and line from the
 * CompileScope.
 */
#include "reports/ReportExpression.h"

#include "foundation/core/Error.h"
#include "reports/ReportFormat.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <optional>

namespace qel::reports {

// Compares names case-insensitively and returns the first match, so "total" finds a field named
// "Total". A dataset without data, or a name that matches nothing, gives -1.
int ReportDataset::fieldIndex(const QString& field) const
{
    if (!data)
        return -1;
    for (size_t i = 0; i < data->fields.size(); ++i)
        if (data->fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

enum class Op { Literal, Field, Variable, Neg, Not, Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Call, Aggregate };

// One node type serves every Op, and which members count depends on op: literal for Literal,
// dataset and field for Field, name for Variable and Call, args for unary and binary operators and
// Call, aggregate for Aggregate.
struct ExprNode {
    Op op = Op::Literal;
    Value literal;
    // Indexes into CompileScope::datasets and that dataset's fields, both resolved at compile
    // time; -1 when unused.
    int dataset = -1;
    int field = -1;
    QString name; // variable or function (upper case)
    std::vector<ExprPtr> args;
    AggregateCall aggregate;
    // Levels of the tree below and including this node; a parenthesis adds one. The walks
    // over a tree recurse once per level, so the parser keeps it within MaxExpressionDepth.
    int depth = 1;
};

namespace {

// A definition is data from a shared table: nothing in it may exhaust the stack of a seat.
constexpr int MaxExpressionDepth = 256;
// compileExpression refuses longer texts before lexing, using the TooDeep message.
constexpr qsizetype MaxExpressionLength = 64 * 1024;
const QString TooDeep = QStringLiteral("Der Ausdruck ist zu tief verschachtelt.");

using NodePtr = std::shared_ptr<ExprNode>;

// Comparison and arithmetic operators arrive as Op. The words and, or and not arrive as Ident and
// are recognised by the parser.
enum class Tok { End, Number, String, Ident, Field, LParen, RParen, Comma, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;  // identifier, operator, string
    QString first; // field: dataset
    // Int for a digit run without a dot, Money for one with a dot.
    Value number;
};

// Scans m_s with the cursor m_i and yields one token per next() call. At the end of the text it
// yields End on every further call.
class Lexer {
public:
    Lexer(const QString& text, const CompileScope& scope) : m_s(text), m_scope(scope) {}

    // Each lexer and parser error passes through here, so every message starts with the scope's
    // report and line.
    [[noreturn]] void fail(const QString& message) const
    {
        throw Error(QStringLiteral("Report %1, Zeile %2: %3").arg(m_scope.report).arg(m_scope.line).arg(message));
    }

    Token next()
    {
        skipBlanks();
        Token t;
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        // A '<' opens a field reference only when, after blanks, an identifier followed by a dot
        // comes next. "<Orders.Total>" gives a Field token. In "a<b" no dot follows, so '<' falls
        // through to the operator table.
        if (c == u'<' && startsField(m_i + 1)) {
            ++m_i;
            t = identOrField();
            skipBlanks();
            if (m_i >= m_s.size() || m_s[m_i] != u'>')
                fail(QStringLiteral("In \"%1\" fehlt \">\" nach dem Feld.").arg(m_s));
            ++m_i;
            return t;
        }
        // A leading minus never belongs to the number; unary() handles it. "12" becomes Int 12,
        // while "12.50" goes through Money::parse and fails if that rejects the text.
        if (c.isDigit()) {
            const int start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
                ++m_i;
            const QString n = m_s.mid(start, m_i - start);
            t.kind = Tok::Number;
            if (n.contains(u'.')) {
                auto m = Money::parse(n);
                if (!m)
                    fail(QStringLiteral("\"%1\" ist keine Zahl.").arg(n));
                t.number = *m;
            } else {
                t.number = n.toLongLong();
            }
            return t;
        }
        // Two single quotes inside a string stand for one quote, so 'it''s' yields it's. Reaching
        // the end of the text before the closing quote fails.
        if (c == u'\'') {
            QString text;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    fail(QStringLiteral("In \"%1\" fehlt das schließende Hochkomma.").arg(m_s));
                if (m_s[m_i] == u'\'') {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'') {
                        text += u'\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                text += m_s[m_i++];
            }
            t.kind = Tok::String;
            t.text = text;
            return t;
        }
        if (isIdentStart(c))
            return identOrField();
        if (c == u'(' || c == u')' || c == u',') {
            ++m_i;
            t.kind = c == u'(' ? Tok::LParen : c == u')' ? Tok::RParen : Tok::Comma;
            return t;
        }
        // The two-character operators come before their one-character prefixes, so "<=" is not cut
        // into "<" and "=".
        static const QStringList ops{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                     QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),
                                     QStringLiteral("/"),  QStringLiteral("="),  QStringLiteral("<"),
                                     QStringLiteral(">")};
        for (const QString& op : ops) {
            if (QStringView(m_s).mid(m_i).startsWith(op)) {
                m_i += int(op.size());
                t.kind = Tok::Op;
                t.text = op;
                return t;
            }
        }
        // Any other character, such as '&', ends the compile.
        fail(QStringLiteral("Unerwartetes Zeichen \"%1\" in \"%2\".").arg(c).arg(m_s));
    }

private:
    static bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
    // '$' may appear inside an identifier but cannot start one.
    static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

    void skipBlanks()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }

    // A lookahead that never moves m_i. It reports whether an identifier followed directly by '.'
    // starts at i, blanks allowed before the identifier.
    bool startsField(int i) const
    {
        int j = i;
        while (j < m_s.size() && m_s[j].isSpace())
            ++j;
        if (j >= m_s.size() || !isIdentStart(m_s[j]))
            return false;
        while (j < m_s.size() && isIdentChar(m_s[j]))
            ++j;
        return j < m_s.size() && m_s[j] == u'.';
    }

    QString ident()
    {
        const int start = m_i;
        while (m_i < m_s.size() && isIdentChar(m_s[m_i]))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    // Reads an identifier and, if a dot follows, a field name. The name is either an identifier or
    // a double-quoted text that may hold spaces, as in Orders."Unit price". "Orders." with nothing
    // after the dot fails.
    Token identOrField()
    {
        skipBlanks();
        Token t;
        const QString first = ident();
        if (m_i < m_s.size() && m_s[m_i] == u'.') {
            ++m_i;
            QString field;
            if (m_i < m_s.size() && m_s[m_i] == u'"') {
                const int close = m_s.indexOf(u'"', m_i + 1);
                if (close < 0)
                    fail(QStringLiteral("In \"%1\" fehlt das schließende Anführungszeichen.").arg(m_s));
                field = m_s.mid(m_i + 1, close - m_i - 1);
                m_i = close + 1;
            } else {
                field = ident();
            }
            if (field.isEmpty())
                fail(QStringLiteral("In \"%1\" fehlt der Feldname nach \"%2.\".").arg(m_s, first));
            t.kind = Tok::Field;
            t.first = first;
            t.text = field;
            return t;
        }
        t.kind = Tok::Ident;
        t.text = first;
        return t;
    }

    QString m_s;
    int m_i = 0;
    // The lexer only refers to the scope, so the scope must outlive it; the parser holds the scope
    // the same way.
    const CompileScope& m_scope;
};

// Looks one token ahead in m_tok, which the constructor primes. Each precedence level is a method
// that calls the next higher one.
class ExprParser {
public:
    ExprParser(const QString& text, const CompileScope& scope) : m_lex(text, scope), m_scope(scope), m_text(text)
    {
        advance();
    }

    ExprPtr parseAll()
    {
        // A text that is empty or all blanks has no first token and is refused here.
        if (m_tok.kind == Tok::End)
            m_lex.fail(QStringLiteral("Leerer Ausdruck."));
        NodePtr e = orExpr();
        // Tokens left after a complete expression, as in "1 2", are an error, not silently
        // dropped.
        if (m_tok.kind != Tok::End)
            m_lex.fail(QStringLiteral("Unerwartetes \"%1\" in \"%2\".").arg(tokenText(), m_text));
        return e;
    }

private:
    void advance() { m_tok = m_lex.next(); }
    // Rebuilds the current token's text, for error messages only.
    QString tokenText() const
    {
        switch (m_tok.kind) {
        case Tok::LParen: return QStringLiteral("(");
        case Tok::RParen: return QStringLiteral(")");
        case Tok::Comma: return QStringLiteral(",");
        case Tok::Number: return m_tok.number.toString();
        case Tok::Field: return m_tok.first + u'.' + m_tok.text;
        default: return m_tok.text;
        }
    }
    // Keywords match in any case, so "AND", "And" and "and" all count.
    bool isWord(const char* word) const
    {
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return m_tok.kind == Tok::Op && m_tok.text == QLatin1String(op); }

    // One level of nesting while it is parsed: a parenthesis, a call, a unary operator.
    class Nesting {
    public:
        // Counts parser recursion that happens before any node exists, as in "((((1))))" or "not
        // not not x". Node depth can only be checked once a subtree is built, so this counter is
        // what bounds the stack while descending. The destructor gives the level back on every
        // exit from the scope.
        explicit Nesting(ExprParser& parser) : m_parser(parser)
        {
            if (++m_parser.m_nesting > MaxExpressionDepth)
                m_parser.m_lex.fail(TooDeep);
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        ExprParser& m_parser;
    };

    // The node over its arguments, refused when the tree grows too deep (a left-deep chain
    // such as 1+1+...+1 is built in a loop, not by recursion).
    NodePtr node(Op op, std::vector<NodePtr> args)
    {
        auto n = std::make_shared<ExprNode>();
        n->op = op;
        for (NodePtr& a : args) {
            n->depth = std::max(n->depth, a->depth + 1);
            n->args.push_back(std::move(a));
        }
        checkDepth(*n);
        return n;
    }
    void checkDepth(const ExprNode& n) const
    {
        if (n.depth > MaxExpressionDepth)
            m_lex.fail(TooDeep);
    }
    NodePtr binary(Op op, NodePtr a, NodePtr b) { return node(op, {std::move(a), std::move(b)}); }

    // Left-associative: "a or b or c" builds Or(Or(a, b), c) in the loop, without extra recursion.
    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (isWord("or")) {
            advance();
            left = binary(Op::Or, left, andExpr());
        }
        return left;
    }
    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (isWord("and")) {
            advance();
            left = binary(Op::And, left, notExpr());
        }
        return left;
    }
    NodePtr notExpr()
    {
        if (isWord("not")) {
            advance();
            Nesting level(*this);
            return node(Op::Not, {notExpr()});
        }
        return comparison();
    }
    // Accepts at most one comparison. In "a = b = c" the second "=" is left over, and parseAll
    // fails on it.
    NodePtr comparison()
    {
        NodePtr left = additive();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<", Op::Lt},
                                                         {">", Op::Gt},  {"<=", Op::Le}, {">=", Op::Ge}};
        for (const auto& [text, op] : ops) {
            if (isOp(text)) {
                advance();
                return binary(op, left, additive());
            }
        }
        return left;
    }
    // Left-associative, so 10-3-2 builds Sub(Sub(10, 3), 2) and gives 5.
    NodePtr additive()
    {
        NodePtr left = multiplicative();
        while (isOp("+") || isOp("-")) {
            const Op op = isOp("+") ? Op::Add : Op::Sub;
            advance();
            left = binary(op, left, multiplicative());
        }
        return left;
    }
    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (isOp("*") || isOp("/")) {
            const Op op = isOp("*") ? Op::Mul : Op::Div;
            advance();
            left = binary(op, left, unary());
        }
        return left;
    }
    // Each leading minus recurses once under a Nesting level; "--5" gives Neg(Neg(5)).
    NodePtr unary()
    {
        if (isOp("-")) {
            advance();
            Nesting level(*this);
            return node(Op::Neg, {unary()});
        }
        return primary();
    }

    // Matches case-insensitively. Without a dataset list, every name is unknown.
    int datasetIndex(const QString& name) const
    {
        if (m_scope.datasets)
            for (size_t i = 0; i < m_scope.datasets->size(); ++i)
                if ((*m_scope.datasets)[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    return int(i);
        return -1;
    }

    NodePtr primary()
    {
        auto n = std::make_shared<ExprNode>();
        switch (m_tok.kind) {
        case Tok::Number:
            n->literal = m_tok.number;
            advance();
            return n;
        case Tok::String:
            n->literal = m_tok.text;
            advance();
            return n;
        case Tok::LParen: {
            advance();
            Nesting level(*this);
            NodePtr inner = orExpr();
            expect(Tok::RParen, ")");
            // "(1)" has depth 2, one more than the bare literal.
            ++inner->depth; // the parenthesis counts as a level of its own
            checkDepth(*inner);
            return inner;
        }
        case Tok::Field: {
            const int ds = datasetIndex(m_tok.first);
            if (ds < 0)
                m_lex.fail(QStringLiteral("Die Datenquelle \"%1\" ist unbekannt.").arg(m_tok.first));
            // ds is non-negative only when m_scope.datasets is set, so this dereference follows
            // the check above.
            const int field = (*m_scope.datasets)[size_t(ds)].fieldIndex(m_tok.text);
            if (field < 0)
                m_lex.fail(QStringLiteral("Das Feld \"%1.%2\" existiert nicht.").arg(m_tok.first, m_tok.text));
            n->op = Op::Field;
            n->dataset = ds;
            n->field = field;
            advance();
            return n;
        }
        case Tok::Ident: {
            // Names are upper-cased, so builtins, function names and variables match in any case,
            // and the variable lookup uses the upper-cased name.
            const QString name = m_tok.text.toUpper();
            advance();
            // An identifier directly followed by '(' is a function call. Otherwise it is a
            // constant or a variable.
            if (m_tok.kind == Tok::LParen)
                return call(name);
            static const QStringList builtins{QStringLiteral("PAGE"), QStringLiteral("TOTALPAGES"),
                                              QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("LINE"),
                                              QStringLiteral("PAGE#"), QStringLiteral("TRUE"), QStringLiteral("FALSE")};
            // TRUE and FALSE become Bool literals, never variables.
            if (name == u"TRUE" || name == u"FALSE") {
                n->literal = Value(name == u"TRUE");
                return n;
            }
            // Unknown names are refused at compile time, not left to evaluation.
            if (!builtins.contains(name) && !m_scope.variables.contains(name))
                m_lex.fail(QStringLiteral("Der Name \"%1\" ist unbekannt.").arg(name));
            n->op = Op::Variable;
            n->name = name;
            return n;
        }
        default:
            m_lex.fail(QStringLiteral("Unvollständiger Ausdruck \"%1\".").arg(m_text));
        }
    }

    void expect(Tok kind, const char* what)
    {
        if (m_tok.kind != kind)
            m_lex.fail(QStringLiteral("In \"%1\" fehlt \"%2\".").arg(m_text, QLatin1String(what)));
        advance();
    }

    // SUM, MIN, MAX and AVG take an expression and an optional ", band" name. COUNT takes only an
    // optional band name and no expression. Other names go through the arity table.
    NodePtr call(const QString& name)
    {
        advance(); // (
        Nesting level(*this);
        std::vector<NodePtr> args;
        std::vector<Token> rawBandArgs;
        auto n = std::make_shared<ExprNode>();
        const bool isAggregate = name == u"SUM" || name == u"COUNT" || name == u"MIN" || name == u"MAX" || name == u"AVG";
        if (isAggregate) {
            n->op = Op::Aggregate;
            AggregateCall& a = n->aggregate;
            a.kind = name == u"SUM" ? AggregateKind::Sum : name == u"COUNT" ? AggregateKind::Count
                   : name == u"MIN" ? AggregateKind::Min : name == u"MAX" ? AggregateKind::Max : AggregateKind::Avg;
            if (a.kind == AggregateKind::Count) {
                if (m_tok.kind == Tok::Ident) {
                    a.band = m_tok.text;
                    advance();
                }
            } else {
                NodePtr argument = orExpr();
                // The aggregate node is built by hand rather than through node(), so its depth is
                // set and checked here.
                n->depth = argument->depth + 1;
                checkDepth(*n);
                a.argument = std::move(argument);
                // The first field in the argument, depth first and left first, decides the
                // dataset. SUM(Orders.Qty * Items.Price) takes Orders; an argument without fields
                // gives -1.
                a.dataset = firstDataset(*a.argument);
                if (m_tok.kind == Tok::Comma) {
                    advance();
                    if (m_tok.kind != Tok::Ident)
                        m_lex.fail(QStringLiteral("Nach dem Komma in %1(...) muss ein Bandname stehen.").arg(name));
                    a.band = m_tok.text;
                    advance();
                }
            }
            expect(Tok::RParen, ")");
            return n;
        }
        // Exact argument counts, checked after the arguments are parsed. COPY('abc', 2) fails with
        // the message that COPY expects 3.
        static const QHash<QString, int> arity{{QStringLiteral("TRIM"), 1},         {QStringLiteral("UPPER"), 1},
                                               {QStringLiteral("LOWER"), 1},        {QStringLiteral("LENGTH"), 1},
                                               {QStringLiteral("COPY"), 3},         {QStringLiteral("IIF"), 3},
                                               {QStringLiteral("FORMATFLOAT"), 2},  {QStringLiteral("FORMATDATETIME"), 2},
                                               {QStringLiteral("ISEMPTY"), 1},      {QStringLiteral("STR"), 1}};
        if (!arity.contains(name))
            m_lex.fail(QStringLiteral("Die Funktion \"%1\" ist unbekannt.").arg(name));
        // Empty parentheses give no arguments, which fails the arity check for every function in
        // the table.
        if (m_tok.kind != Tok::RParen) {
            args.push_back(orExpr());
            while (m_tok.kind == Tok::Comma) {
                advance();
                args.push_back(orExpr());
            }
        }
        expect(Tok::RParen, ")");
        if (int(args.size()) != arity.value(name))
            m_lex.fail(QStringLiteral("Die Funktion %1 erwartet %2 Argumente.").arg(name).arg(arity.value(name)));
        NodePtr result = node(Op::Call, std::move(args));
        result->name = name;
        return result;
    }

    static int firstDataset(const ExprNode& node)
    {
        if (node.op == Op::Field)
            return node.dataset;
        for (const ExprPtr& a : node.args)
            if (int d = firstDataset(*a); d >= 0)
                return d;
        return -1;
    }

    Lexer m_lex;
    const CompileScope& m_scope;
    QString m_text;
    Token m_tok;
    int m_nesting = 0;
};

bool isNumeric(const Value& v)
{
    return v.type() == Value::Type::Int || v.type() == Value::Type::Money || v.type() == Value::Type::Double;
}

// Text that holds a number takes part in arithmetic as that number.
Value asNumber(const Value& v)
{
    // Empty becomes 0, and Bool becomes 1 or 0. Text becomes Money if Money::parse accepts it,
    // otherwise 0: '2.5' counts as Money 2.5, and 'abc' counts as 0.
    if (isNumeric(v))
        return v;
    if (v.isEmpty())
        return qint64(0);
    if (v.type() == Value::Type::Bool)
        return qint64(v.toBool() ? 1 : 0);
    if (auto m = Money::parse(v.toString()))
        return *m;
    return qint64(0);
}

// Rules in order. Add with a text operand concatenates. Any Double operand makes the sum a double.
// Division without a Double is exact Money division. Int with Int stays Int. Everything else is
// computed as Money. 7/2 therefore gives Money 3.5, not Int 3.
Value arithmetic(Op op, const Value& a0, const Value& b0)
{
    // Only an Add with text concatenates: 'A' + 1 gives "A1", and '2' + 3 gives "23". A Text minus
    // a number converts both instead.
    if (op == Op::Add && (a0.type() == Value::Type::Text || b0.type() == Value::Type::Text)
        && !(isNumeric(a0) && isNumeric(b0)))
        return a0.toString() + b0.toString();
    const Value a = asNumber(a0), b = asNumber(b0);
    if (a.type() == Value::Type::Double || b.type() == Value::Type::Double || op == Op::Div) {
        if (op == Op::Div && a.type() != Value::Type::Double && b.type() != Value::Type::Double) {
            const Money divisor = b.toMoney();
            // Dividing by zero gives an Empty value instead of throwing.
            if (divisor.isZero())
                return Value();
            // Exact to four decimals: a / b = (a units * 10000) / (b units).
            return Money::fromUnits(divideRounded(__int128(a.toMoney().units()) * Money::UnitsPerOne, divisor.units()));
        }
        const double x = a.toDouble(), y = b.toDouble();
        switch (op) {
        case Op::Add: return x + y;
        case Op::Sub: return x - y;
        case Op::Mul: return x * y;
        // Here only Div remains, with a Double operand. A zero divisor again gives Empty.
        default: return y == 0 ? Value() : Value(x / y);
        }
    }
    if (a.type() == Value::Type::Int && b.type() == Value::Type::Int) {
        switch (op) {
        case Op::Add: return a.toInt64() + b.toInt64();
        case Op::Sub: return a.toInt64() - b.toInt64();
        default: return a.toInt64() * b.toInt64();
        }
    }
    const Money x = a.toMoney(), y = b.toMoney();
    switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    default: return x.times(y);
    }
}

// Numbers against non-text (Empty counts as 0) compare numerically. A number against text compares
// numerically if the text parses as Money, so 5 equals '5.00'. Next come dates, and last a
// case-sensitive string comparison: 10 against 'x' compares "10" with "x".
int compareValues(const Value& a, const Value& b)
{
    if ((isNumeric(a) || isNumeric(b)) && a.type() != Value::Type::Text && b.type() != Value::Type::Text) {
        const Value x = asNumber(a), y = asNumber(b);
        if (x.type() == Value::Type::Double || y.type() == Value::Type::Double) {
            const double p = x.toDouble(), q = y.toDouble();
            return p < q ? -1 : p > q ? 1 : 0;
        }
        const Money p = x.toMoney(), q = y.toMoney();
        return p < q ? -1 : p > q ? 1 : 0;
    }
    if (isNumeric(a) && b.type() == Value::Type::Text) {
        if (auto m = Money::parse(b.toString()))
            return compareValues(a, Value(*m));
    }
    if (isNumeric(b) && a.type() == Value::Type::Text) {
        if (auto m = Money::parse(a.toString()))
            return compareValues(Value(*m), b);
    }
    if (a.type() == Value::Type::Date || b.type() == Value::Type::Date) {
        const QDate p = a.toDate(), q = b.toDate();
        return p < q ? -1 : p > q ? 1 : 0;
    }
    return a.toString().compare(b.toString());
}

} // namespace

// Empty is false, and a number is false only when zero. Text is false when, trimmed and in any
// case, it is blank, "N", "FALSE" or "0", so ' false ' is false but 'no' is true. Other types,
// such as dates, are true.
bool truthy(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Empty: return false;
    case Value::Type::Bool: return value.toBool();
    case Value::Type::Int:
    case Value::Type::Money:
    case Value::Type::Double: return value.toDouble() != 0;
    case Value::Type::Text: {
        const QString t = value.toString().trimmed().toUpper();
        return !(t.isEmpty() || t == u"N" || t == u"FALSE" || t == u"0");
    }
    default: return true;
    }
}

// The length limit reuses the TooDeep message. The Lexer over empty text exists only to throw with
// the scope's report and line.
ExprPtr compileExpression(const QString& text, const CompileScope& scope)
{
    if (text.size() > MaxExpressionLength)
        Lexer(QString(), scope).fail(TooDeep);
    return ExprParser(text, scope).parseAll();
}

// And and Or use C++ && and ||, so the right operand is not evaluated when the left one already
// decides.
Value evaluate(const ExprNode& n, const EvalContext& context)
{
    switch (n.op) {
    case Op::Literal: return n.literal;
    case Op::Field: return context.fieldValue(n.dataset, n.field);
    case Op::Variable: return context.variable(n.name);
    case Op::Aggregate: return context.aggregate(n.aggregate);
    // Negation is computed as 0 - x, so Int stays Int and Money stays Money, while text that does
    // not parse as a number gives 0.
    case Op::Neg: return arithmetic(Op::Sub, qint64(0), evaluate(*n.args[0], context));
    case Op::Not: return !truthy(evaluate(*n.args[0], context));
    case Op::And: return truthy(evaluate(*n.args[0], context)) && truthy(evaluate(*n.args[1], context));
    case Op::Or: return truthy(evaluate(*n.args[0], context)) || truthy(evaluate(*n.args[1], context));
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: return arithmetic(n.op, evaluate(*n.args[0], context), evaluate(*n.args[1], context));
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        const int c = compareValues(evaluate(*n.args[0], context), evaluate(*n.args[1], context));
        switch (n.op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        default: return c >= 0;
        }
    }
    case Op::Call: {
        // Each call to arg evaluates its argument anew, so IIF evaluates only the branch it
        // returns.
        auto arg = [&](size_t i) { return evaluate(*n.args[i], context); };
        if (n.name == u"TRIM")
            return arg(0).toString().trimmed();
        if (n.name == u"UPPER")
            return arg(0).toString().toUpper();
        if (n.name == u"LOWER")
            return arg(0).toString().toLower();
        if (n.name == u"LENGTH")
            return qint64(arg(0).toString().size());
        if (n.name == u"STR")
            return arg(0).toString();
        if (n.name == u"ISEMPTY")
            return arg(0).toString().trimmed().isEmpty();
        if (n.name == u"COPY")
            return arg(0).toString().mid(qMax<qint64>(0, arg(1).toInt64() - 1), qMax<qint64>(0, arg(2).toInt64()));
        if (n.name == u"IIF")
            return truthy(arg(0)) ? arg(1) : arg(2);
        if (n.name == u"FORMATFLOAT" || n.name == u"FORMATDATETIME")
            return formatReportValue(arg(1), arg(0).toString());
        return Value();
    }
    }
    return Value();
}

bool evaluateCondition(const ExprNode& node, const EvalContext& context)
{
    return truthy(evaluate(node, context));
}

// An aggregate keeps its argument outside args, so that argument is searched separately.
// compileTemplate uses the result to set usesTotalPages.
bool expressionUsesTotalPages(const ExprNode& node)
{
    if (node.op == Op::Variable && node.name == u"TOTALPAGES")
        return true;
    if (node.op == Op::Aggregate && node.aggregate.argument)
        return expressionUsesTotalPages(*node.aggregate.argument);
    for (const ExprPtr& a : node.args)
        if (expressionUsesTotalPages(*a))
            return true;
    return false;
}

// Only a bare field node qualifies. Any operator or call around it, even "Orders.Total + 0", gives
// {-1, -1}.
std::pair<int, int> singleField(const ExprNode& node)
{
    if (node.op == Op::Field)
        return {node.dataset, node.field};
    return {-1, -1};
}

// The template must have one part that is a bare field, and every literal part must be blank. "
// [Orders.Total] " gives that field, while "Sum: [Orders.Total]" or an empty template gives {-1,
// -1}.
std::pair<int, int> singleField(const TextTemplate& tpl)
{
    std::pair<int, int> found{-1, -1};
    for (const auto& part : tpl.parts) {
        if (const QString* literal = std::get_if<QString>(&part)) {
            if (!literal->trimmed().isEmpty())
                return {-1, -1};
        } else if (found.first >= 0) {
            return {-1, -1}; // a second expression
        } else {
            found = singleField(*std::get<ExprPtr>(part));
            if (found.first < 0)
                return {-1, -1};
        }
    }
    return found;
}

// Collects the calls in preorder, including aggregates nested inside an aggregate's argument, so
// SUM(MAX(x)) yields both. The pointers point into the tree and stay valid only while it exists.
std::vector<const AggregateCall*> aggregatesOf(const ExprNode& node)
{
    std::vector<const AggregateCall*> out;
    if (node.op == Op::Aggregate) {
        out.push_back(&node.aggregate);
        if (node.aggregate.argument)
            for (auto* a : aggregatesOf(*node.aggregate.argument))
                out.push_back(a);
    }
    for (const ExprPtr& arg : node.args)
        for (auto* a : aggregatesOf(*arg))
            out.push_back(a);
    return out;
}

std::vector<const AggregateCall*> aggregatesOf(const TextTemplate& tpl)
{
    std::vector<const AggregateCall*> out;
    for (const auto& part : tpl.parts)
        if (const ExprPtr* e = std::get_if<ExprPtr>(&part))
            for (auto* a : aggregatesOf(**e))
                out.push_back(a);
    return out;
}

// "[[" yields a literal '['. A ']' outside brackets stays literal text. "Page [PAGE] of
// [TOTALPAGES]" gives the parts "Page ", PAGE, " of ", TOTALPAGES and sets usesTotalPages.
TextTemplate compileTemplate(const QString& text, const CompileScope& scope)
{
    TextTemplate tpl;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the closing bracket outside quotes.
        int j = i + 1;
        bool inQuote = false;
        int depth = 0;
        // Nested brackets are counted, and quotes hide brackets, so "[IIF(a, 'x]', 'y')]" closes
        // only at its last ']'.
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (d == u'\'')
                inQuote = !inQuote;
            else if (!inQuote && d == u'[')
                ++depth;
            else if (!inQuote && d == u']') {
                if (depth == 0)
                    break;
                --depth;
            }
        }
        if (j >= text.size())
            throw Error(QStringLiteral("Report %1, Zeile %2: In \"%3\" fehlt \"]\".").arg(scope.report).arg(scope.line).arg(text));
        if (!literal.isEmpty()) {
            tpl.parts.emplace_back(literal);
            literal.clear();
        }
        // Each bracket compiles with the same scope, so its errors carry the template's report and
        // line.
        ExprPtr e = compileExpression(text.mid(i + 1, j - i - 1), scope);
        if (expressionUsesTotalPages(*e))
            tpl.usesTotalPages = true;
        tpl.parts.emplace_back(std::move(e));
        i = j + 1;
    }
    if (!literal.isEmpty())
        tpl.parts.emplace_back(literal);
    return tpl;
}

// Literal parts are copied as they are. Every expression part is formatted with the same format
// and decimals.
QString evaluateTemplate(const TextTemplate& tpl, const EvalContext& context, const QString& format, int decimals)
{
    QString out;
    for (const auto& part : tpl.parts) {
        if (const QString* s = std::get_if<QString>(&part))
            out += *s;
        else
            out += formatReportValue(evaluate(*std::get<ExprPtr>(part), context), format, decimals);
    }
    return out;
}

} // namespace qel::reports
