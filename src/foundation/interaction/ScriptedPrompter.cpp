#include "foundation/interaction/ScriptedPrompter.h"

#include "foundation/core/Error.h"

#include <algorithm>

namespace qel {

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("»%1«").arg(text);
}

// Gives the German button label of an answer for error texts; a value outside the four cases
// yields an empty string.
QString answerName(Prompter::Answer answer)
{
    switch (answer) {
    case Prompter::Answer::Yes: return QStringLiteral("Ja");
    case Prompter::Answer::No: return QStringLiteral("Nein");
    case Prompter::Answer::Cancel: return QStringLiteral("Abbrechen");
    case Prompter::Answer::Ok: return QStringLiteral("OK");
    }
    return {};
}

} // namespace

// Each expect method appends one entry tagged with its kind. The tag, not the value's type,
// decides which dialog may take it, since text, file and folder entries all hold an optional
// QString.
void ScriptedPrompter::expectQuestion(Answer answer) { m_answers.push_back({Kind::Question, answer}); }
void ScriptedPrompter::expectText(std::optional<QString> answer) { m_answers.push_back({Kind::Text, answer}); }
void ScriptedPrompter::expectNumber(std::optional<double> answer) { m_answers.push_back({Kind::Number, answer}); }
void ScriptedPrompter::expectDate(std::optional<QDate> answer) { m_answers.push_back({Kind::Date, answer}); }
void ScriptedPrompter::expectFile(std::optional<QString> answer) { m_answers.push_back({Kind::File, answer}); }
void ScriptedPrompter::expectFiles(std::optional<QStringList> answer) { m_answers.push_back({Kind::Files, answer}); }
void ScriptedPrompter::expectFolder(std::optional<QString> answer) { m_answers.push_back({Kind::Folder, answer}); }

ScriptedPrompter::Message ScriptedPrompter::lastMessage() const
{
    // Throws instead of returning a default, so a test that asserts on the last message fails with
    // a readable text.
    if (m_messages.isEmpty())
        throw qel::Error(QStringLiteral("Es wurde keine Meldung angezeigt."));
    return m_messages.last();
}

void ScriptedPrompter::clear()
{
    // The declining switch, setDocumentsOpen and the message hook keep their settings; only the
    // queue and the records are emptied.
    m_answers.clear();
    m_messages.clear();
    m_questions.clear();
    m_documents.clear();
}

void ScriptedPrompter::record(const Message& message)
{
    // The message is already in messages() when the hook runs, so the hook can read it there.
    m_messages.append(message);
    if (m_onMessage)
        m_onMessage(message);
}

void ScriptedPrompter::information(const QString& text, const QString&)
{
    record({MessageKind::Information, text});
}

void ScriptedPrompter::warning(const QString& text, const QString&)
{
    record({MessageKind::Warning, text});
}

void ScriptedPrompter::error(const QString& text, const QString&)
{
    record({MessageKind::Error, text});
}

Prompter::Answer ScriptedPrompter::askYesNo(const QString& text, const QString&, bool)
{
    // The text is recorded before the answer is taken, so a question that throws still appears in
    // questions().
    m_questions.append(text);
    return takeQuestion(QStringLiteral("die Ja/Nein-Frage ") + quoted(text), {Answer::Yes, Answer::No});
}

Prompter::Answer ScriptedPrompter::askYesNoCancel(const QString& text, const QString&)
{
    m_questions.append(text);
    return takeQuestion(QStringLiteral("die Ja/Nein/Abbrechen-Frage ") + quoted(text),
                        {Answer::Yes, Answer::No, Answer::Cancel});
}

Prompter::Answer ScriptedPrompter::askOkCancel(const QString& text, const QString&)
{
    m_questions.append(text);
    return takeQuestion(QStringLiteral("die OK/Abbrechen-Frage ") + quoted(text), {Answer::Ok, Answer::Cancel});
}

std::optional<QString> ScriptedPrompter::askText(const QString& prompt, const QString&, const QString&, bool)
{
    m_questions.append(prompt);
    return takeAs<std::optional<QString>>(Kind::Text, QStringLiteral("die Texteingabe ") + quoted(prompt));
}

std::optional<double> ScriptedPrompter::askNumber(const QString& prompt, double, int, const QString&)
{
    m_questions.append(prompt);
    return takeAs<std::optional<double>>(Kind::Number, QStringLiteral("die Zahleneingabe ") + quoted(prompt));
}

std::optional<QDate> ScriptedPrompter::askDate(const QString& prompt, const QDate&, const QString&)
{
    m_questions.append(prompt);
    return takeAs<std::optional<QDate>>(Kind::Date, QStringLiteral("die Datumseingabe ") + quoted(prompt));
}

std::optional<QString> ScriptedPrompter::chooseOpenFile(const QString& caption, const QString&, const QString&)
{
    m_questions.append(caption);
    return takeAs<std::optional<QString>>(Kind::File, QStringLiteral("die Dateiauswahl ") + quoted(caption));
}

std::optional<QStringList> ScriptedPrompter::chooseOpenFiles(const QString& caption, const QString&,
                                                             const QString&)
{
    m_questions.append(caption);
    return takeAs<std::optional<QStringList>>(Kind::Files,
                                              QStringLiteral("die Auswahl mehrerer Dateien ") + quoted(caption));
}

std::optional<QString> ScriptedPrompter::chooseSaveFile(const QString& caption, const QString&, const QString&)
{
    m_questions.append(caption);
    // Save choosers take File entries, the same kind as open choosers, so expectFile answers
    // either.
    return takeAs<std::optional<QString>>(Kind::File, QStringLiteral("die Dateiauswahl ") + quoted(caption));
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString& caption, const QString&)
{
    m_questions.append(caption);
    return takeAs<std::optional<QString>>(Kind::Folder, QStringLiteral("die Ordnerauswahl ") + quoted(caption));
}

bool ScriptedPrompter::openDocument(const QString& path)
{
    // Never asks the desktop: it records the path and answers whatever setDocumentsOpen last set,
    // true by default.
    m_documents.append(path);
    return m_documentsOpen;
}

ScriptedPrompter::Value ScriptedPrompter::take(Kind kind, const QString& description)
{
    // Indexed by Kind, so its order must follow the enum: Question, Text, Number, Date, File,
    // Files, Folder.
    static const QStringList kindNames{
        QStringLiteral("eine Frage"),          QStringLiteral("eine Texteingabe"),
        QStringLiteral("eine Zahleneingabe"),  QStringLiteral("eine Datumseingabe"),
        QStringLiteral("eine Dateiauswahl"),   QStringLiteral("eine Auswahl mehrerer Dateien"),
        QStringLiteral("eine Ordnerauswahl")};

    // Declining applies when the queue is empty or its front is of another kind; the front entry
    // then stays for a later dialog of its own kind.
    if (m_declineUnplanned && (m_answers.empty() || m_answers.front().kind != kind)) {
        switch (kind) {
        case Kind::Question: return Answer::Cancel; // takeQuestion turns it into "Nein" where offered
        case Kind::Text:
        case Kind::File:
        case Kind::Folder: return std::optional<QString>();
        case Kind::Number: return std::optional<double>();
        case Kind::Date: return std::optional<QDate>();
        case Kind::Files: return std::optional<QStringList>();
        }
    }
    if (m_answers.empty())
        throw qel::Error(QStringLiteral("Für %1 ist keine Antwort vorbereitet.").arg(description));
    const Expected& next = m_answers.front();
    // For example, askText while the front entry is a Number throws "Für die Texteingabe »…« ist
    // als Nächstes eine Antwort für eine Zahleneingabe vorbereitet.", and the entry stays queued.
    if (next.kind != kind)
        throw qel::Error(QStringLiteral("Für %1 ist als Nächstes eine Antwort für %2 vorbereitet.")
                             .arg(description, kindNames[static_cast<int>(next.kind)]));
    // Copied before pop_front, because next refers into the deque and becomes invalid after the
    // pop.
    Value value = next.value;
    m_answers.pop_front();
    return value;
}

Prompter::Answer ScriptedPrompter::takeQuestion(const QString& description, std::initializer_list<Answer> offered)
{
    // Must be read before takeAs, which pops a planned entry; afterwards the queue can no longer
    // tell whether this question had an answer.
    const bool planned = !m_answers.empty() && m_answers.front().kind == Kind::Question;
    Answer answer = takeAs<Answer>(Kind::Question, description);
    // Replaces take's Cancel with what the dialog offers: askOkCancel and askYesNoCancel get
    // Cancel, askYesNo gets No.
    if (!planned && m_declineUnplanned)
        answer = *offered.begin() == Answer::Ok ? Answer::Cancel
                 : std::find(offered.begin(), offered.end(), Answer::Cancel) != offered.end() ? Answer::Cancel
                                                                                              : Answer::No;
    // A planned answer the dialog does not offer, such as Ok for askYesNo, throws after it has
    // already been popped.
    if (std::find(offered.begin(), offered.end(), answer) == offered.end())
        throw qel::Error(QStringLiteral("Die vorbereitete Antwort »%1« ist für %2 nicht möglich.")
                             .arg(answerName(answer), description));
    return answer;
}

std::ostream& operator<<(std::ostream& out, const ScriptedPrompter::Message& message)
{
    static const char* const kindNames[] = {"Information", "Warning", "Error"};
    return out << kindNames[static_cast<int>(message.kind)] << ": " << message.text.toStdString();
}

} // namespace qel
