/*
 * Implements the Prompter interface with modal Qt dialogs. Message boxes all run through
 * showMessageBox, which builds the buttons from MessageButton descriptions, marks the default and
 * escape answers, and maps the clicked button back to an Answer. Text and number prompts use a
 * QInputDialog, and the date prompt builds its own dialog around a DateEdit. File and folder
 * choices call the static QFileDialog functions. Every dialog gets its parent from dialogParent
 * and its title from captionOrAppName.
 */
#include "foundation/widgets/QtPrompter.h"

#include "foundation/widgets/controls/DateEdit.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace qel {

namespace {

using Answer = Prompter::Answer;

// An empty caption, including the default {}, gives the application's display name as the window
// title.
QString captionOrAppName(const QString& caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

// Numbers and dates are entered the German way, whatever the system's locale says.
QLocale germanLocale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

struct MessageButton {
    QMessageBox::StandardButton button;
    QString text;
    Answer answer;
};

// Adds the buttons in the given order and remembers which QAbstractButton stands for which answer,
// because exec()'s return value is not used. The button whose answer equals defaultAnswer reacts
// to Enter, and the one matching escapeAnswer reacts to Escape.
Answer showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption,
                      const std::vector<MessageButton>& buttons, Answer defaultAnswer, Answer escapeAnswer)
{
    QMessageBox box(icon, captionOrAppName(caption), text, QMessageBox::NoButton, parent);
    // Plain text, so a message containing markup-like characters is shown literally instead of
    // being interpreted.
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QAbstractButton*, Answer>> answers;
    for (const MessageButton& wanted : buttons) {
        QPushButton* button = box.addButton(wanted.button);
        button->setText(wanted.text);
        answers.emplace_back(button, wanted.answer);
        if (wanted.answer == defaultAnswer)
            box.setDefaultButton(button);
        if (wanted.answer == escapeAnswer)
            box.setEscapeButton(button);
    }
    box.exec();
    // When no listed button matches clickedButton(), the escape answer is returned. As long as
    // escapeAnswer is one of the buttons, the caller never gets an answer outside them.
    for (const auto& [button, answer] : answers) {
        if (button == box.clickedButton())
            return answer;
    }
    return escapeAnswer;
}

// Shared button descriptions: the standard role decides where the box places the button, and the
// German text replaces the label Qt would show in the system language.
const MessageButton yesButton{QMessageBox::Yes, QStringLiteral("Ja"), Answer::Yes};
const MessageButton noButton{QMessageBox::No, QStringLiteral("Nein"), Answer::No};
const MessageButton cancelButton{QMessageBox::Cancel, QStringLiteral("Abbrechen"), Answer::Cancel};
const MessageButton okButton{QMessageBox::Ok, QStringLiteral("OK"), Answer::Ok};

// QInputDialog's own buttons would follow the system language; these texts keep them German, like
// the message boxes.
void germanButtons(QInputDialog& dialog)
{
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
}

} // namespace

QtPrompter::QtPrompter(QWidget* parent)
    : m_parent(parent)
{
}

QWidget* QtPrompter::dialogParent() const
{
    // m_parent is a QPointer, so a parent widget destroyed after construction reads as null. The
    // dialogs then fall back to the currently active window, which may itself be null.
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

void QtPrompter::information(const QString& text, const QString& caption)
{
    // Only an OK button, which is both default and escape, so Enter and Escape end the box the
    // same way.
    showMessageBox(dialogParent(), QMessageBox::Information, text, caption, {okButton}, Answer::Ok, Answer::Ok);
}

void QtPrompter::warning(const QString& text, const QString& caption)
{
    showMessageBox(dialogParent(), QMessageBox::Warning, text, caption, {okButton}, Answer::Ok, Answer::Ok);
}

void QtPrompter::error(const QString& text, const QString& caption)
{
    showMessageBox(dialogParent(), QMessageBox::Critical, text, caption, {okButton}, Answer::Ok, Answer::Ok);
}

Prompter::Answer QtPrompter::askYesNo(const QString& text, const QString& caption, bool defaultNo)
{
    // Example: defaultNo true makes No the Enter button. Escape always answers No, so a dismissed
    // question is never taken as Yes.
    return showMessageBox(dialogParent(), QMessageBox::Question, text, caption, {yesButton, noButton},
                          defaultNo ? Answer::No : Answer::Yes, Answer::No);
}

Prompter::Answer QtPrompter::askYesNoCancel(const QString& text, const QString& caption)
{
    // Enter answers Yes and Escape answers Cancel, which lets callers tell a dismissed box from an
    // explicit No.
    return showMessageBox(dialogParent(), QMessageBox::Question, text, caption,
                          {yesButton, noButton, cancelButton}, Answer::Yes, Answer::Cancel);
}

Prompter::Answer QtPrompter::askOkCancel(const QString& text, const QString& caption)
{
    return showMessageBox(dialogParent(), QMessageBox::Question, text, caption, {okButton, cancelButton},
                          Answer::Ok, Answer::Cancel);
}

std::optional<QString> QtPrompter::askText(const QString& prompt, const QString& initial, const QString& caption,
                                           bool secret)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(captionOrAppName(caption));
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    // Password echo hides the typed characters; the returned text is the same either way.
    dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(initial);
    germanButtons(dialog);
    // Cancel gives std::nullopt, which callers can tell apart from an accepted empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<double> QtPrompter::askNumber(const QString& prompt, double initial, int decimals,
                                            const QString& caption)
{
    QInputDialog dialog(dialogParent());
    dialog.setLocale(germanLocale()); // passed on to the spin box: decimal comma
    dialog.setWindowTitle(captionOrAppName(caption));
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(decimals);
    // The interface has no bounds; these keep any amount of the program within reach.
    dialog.setDoubleRange(-1e12, 1e12);
    // The value is set after the range and decimals, so it is clamped to the new range and rounded
    // to the set decimals rather than to the dialog's earlier settings.
    dialog.setDoubleValue(initial);
    germanButtons(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.doubleValue();
}

std::optional<QDate> QtPrompter::askDate(const QString& prompt, const QDate& initial, const QString& caption)
{
    QDialog dialog(dialogParent());
    dialog.setLocale(germanLocale());
    dialog.setWindowTitle(captionOrAppName(caption));

    auto* label = new QLabel(prompt, &dialog);
    auto* dateEdit = new DateEdit(&dialog);
    // An invalid initial date opens the field at today instead of empty.
    dateEdit->setDate(initial.isValid() ? initial : QDate::currentDate());
    // The buddy lets a mnemonic in the prompt text move the focus to the date field.
    label->setBuddy(dateEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(dateEdit);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog accepts even while the field holds refused text, so the text is checked here. A
    // refused text is reported and counts as cancelled. An emptied field passes this check and
    // comes back as an invalid QDate inside the optional.
    if (!dateEdit->hasValidInput()) {
        error(dateEdit->inputError());
        return std::nullopt;
    }
    return dateEdit->date();
}

std::optional<QString> QtPrompter::chooseOpenFile(const QString& caption, const QString& folder,
                                                  const QString& filter)
{
    // An empty string is how the QFileDialog functions report a cancelled dialog, so it becomes
    // std::nullopt here and in the three functions below.
    const QString file = QFileDialog::getOpenFileName(dialogParent(), captionOrAppName(caption), folder, filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QStringList> QtPrompter::chooseOpenFiles(const QString& caption, const QString& folder,
                                                       const QString& filter)
{
    const QStringList files = QFileDialog::getOpenFileNames(dialogParent(), captionOrAppName(caption), folder, filter);
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

std::optional<QString> QtPrompter::chooseSaveFile(const QString& caption, const QString& suggested,
                                                  const QString& filter)
{
    const QString file = QFileDialog::getSaveFileName(dialogParent(), captionOrAppName(caption), suggested, filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QString> QtPrompter::chooseFolder(const QString& caption, const QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(dialogParent(), captionOrAppName(caption), folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace qel
