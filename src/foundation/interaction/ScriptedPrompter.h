#pragma once

#include "foundation/interaction/Prompter.h"

#include <QList>

#include <deque>
#include <functional>
#include <ostream>
#include <variant>

namespace qel {

// A prompter for tests. The test queues the user's answers in the order the program is
// expected to ask; every question, input box or file chooser takes the next one. A question
// that finds no answer of its kind next in the queue throws qel::Error naming the question,
// so a test never passes by accident on an unplanned dialog. Messages are recorded, not shown.
class ScriptedPrompter final : public Prompter {
public:
    enum class MessageKind { Information, Warning, Error };
    struct Message {
        MessageKind kind;
        QString text;
        bool operator==(const Message&) const = default;
    };

    // For askYesNo, askYesNoCancel and askOkCancel; the answer must be one the question offers.
    void expectQuestion(Answer answer);
    // std::nullopt answers as the user's "Abbrechen".
    void expectText(std::optional<QString> answer);
    void expectNumber(std::optional<double> answer);
    void expectDate(std::optional<QDate> answer);
    // For chooseOpenFile and chooseSaveFile.
    void expectFile(std::optional<QString> answer);
    void expectFiles(std::optional<QStringList> answer);
    void expectFolder(std::optional<QString> answer);

    // Answers every question, input box and chooser that finds nothing queued as a cautious
    // user does ("Nein", "Abbrechen", no input) instead of failing; for tests that walk through
    // many commands without knowing each of their questions.
    void setDecliningUnplanned(bool on) { m_declineUnplanned = on; }
    // What openDocument answers (true: the desktop opened it); the paths are recorded.
    void setDocumentsOpen(bool open) { m_documentsOpen = open; }
    const QStringList& openedDocuments() const { return m_documents; }
    // Called with every message as it is shown (tests look at the windows open at that moment).
    void setOnMessage(std::function<void(const Message&)> hook) { m_onMessage = std::move(hook); }

    // Every message shown, in order.
    const QList<Message>& messages() const { return m_messages; }
    // Throws qel::Error when no message was shown.
    Message lastMessage() const;
    // The texts of the questions, input boxes and choosers (their captions) that came, in order.
    const QStringList& questions() const { return m_questions; }
    bool allAnswersUsed() const { return m_answers.empty(); }
    // Forgets messages, questions and unused answers.
    void clear();

    void information(const QString& text, const QString& caption = {}) override;
    void warning(const QString& text, const QString& caption = {}) override;
    void error(const QString& text, const QString& caption = {}) override;

    Answer askYesNo(const QString& text, const QString& caption = {}, bool defaultNo = false) override;
    Answer askYesNoCancel(const QString& text, const QString& caption = {}) override;
    Answer askOkCancel(const QString& text, const QString& caption = {}) override;

    std::optional<QString> askText(const QString& prompt, const QString& initial = {},
                                   const QString& caption = {}, bool secret = false) override;
    std::optional<double> askNumber(const QString& prompt, double initial, int decimals = 2,
                                    const QString& caption = {}) override;
    std::optional<QDate> askDate(const QString& prompt, const QDate& initial,
                                 const QString& caption = {}) override;

    std::optional<QString> chooseOpenFile(const QString& caption, const QString& folder = {},
                                          const QString& filter = {}) override;
    std::optional<QStringList> chooseOpenFiles(const QString& caption, const QString& folder = {},
                                               const QString& filter = {}) override;
    std::optional<QString> chooseSaveFile(const QString& caption, const QString& suggested = {},
                                          const QString& filter = {}) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder = {}) override;
    bool openDocument(const QString& path) override;

private:
    enum class Kind { Question, Text, Number, Date, File, Files, Folder };
    void record(const Message& message);
    using Value = std::variant<Answer, std::optional<QString>, std::optional<double>, std::optional<QDate>,
                               std::optional<QStringList>>;
    struct Expected {
        Kind kind;
        Value value;
    };

    Value take(Kind kind, const QString& description);
    template <typename T>
    T takeAs(Kind kind, const QString& description) { return std::get<T>(take(kind, description)); }
    Answer takeQuestion(const QString& description, std::initializer_list<Answer> offered);

    std::deque<Expected> m_answers;
    bool m_declineUnplanned = false;
    bool m_documentsOpen = true;
    std::function<void(const Message&)> m_onMessage;
    QStringList m_documents;
    QList<Message> m_messages;
    QStringList m_questions;
};

// Lets test frameworks print a message in their failure reports.
std::ostream& operator<<(std::ostream& out, const ScriptedPrompter::Message& message);

} // namespace qel
