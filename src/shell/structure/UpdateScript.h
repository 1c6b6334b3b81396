#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qel::structure {

// The result of a comparison: the statements that bring the database to the template's
// structure, in the order they must run, and comment lines naming what is left alone.
class UpdateScript {
public:
    struct Entry {
        enum class Kind { Comment, Statement };
        Kind kind;
        QString text;
    };

    void addComment(const QString& text);
    void addStatement(const QString& sql);
    void append(const UpdateScript& other);

    const std::vector<Entry>& entries() const { return m_entries; }
    QStringList statements() const;
    QStringList comments() const;
    int statementCount() const;
    bool hasStatements() const { return statementCount() > 0; }
    bool isEmpty() const { return m_entries.empty(); }

    // The script as isql reads it: comments as "-- " lines, statements ending in ";", those with
    // a PSQL body between SET TERM lines. Saved as the protocol file and shown in the dialog.
    QString toText() const;
    QStringList lines() const;
    // The statements of a script text (comments dropped), e.g. of the edited protocol.
    static UpdateScript fromText(const QString& text);

private:
    std::vector<Entry> m_entries;
};

} // namespace qel::structure
