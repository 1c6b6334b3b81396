#pragma once

#include "foundation/widgets/dialogs/TfJahrDlg.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace qel::test {

// A window's dialog runner that answers the year dialog with `year` and OK; any other dialog
// is cancelled.
inline std::function<int(QDialog&)> answerYear(int year)
{
    return [year](QDialog& dialog) {
        auto* asked = qobject_cast<TfJahrDlg*>(&dialog);
        if (!asked)
            return int(QDialog::Rejected);
        asked->EJahr()->setValue(year);
        asked->done(QDialog::Accepted);
        return int(QDialog::Accepted);
    };
}

// Answers the next modal dialog of type D that opens: `answer` runs on it while its own event
// loop runs (it ends the dialog, e.g. with accept() or reject()). Call before the code that
// shows the dialog. Gives up after `patience` milliseconds.
template <typename D>
void answerModal(std::function<void(D&)> answer, int patience = 10000)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer), waited, patience] {
        *waited += timer->interval();
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        } else if (*waited > patience) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Closes every modal window that opens while it lives, as a user would who looks at it and
// presses "Abbrechen" (a dialog is rejected, any other window closed), and records which.
class ModalCloser {
public:
    ModalCloser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeOpen(); });
        m_timer.start();
    }

    // Answers dialogs of type D with `answer` instead (called at every look while the dialog
    // is open, until it has ended it).
    template <typename D>
    void answer(std::function<void(D&)> answer)
    {
        m_answers.push_back([answer = std::move(answer)](QWidget* modal) {
            auto* dialog = qobject_cast<D*>(modal);
            if (dialog)
                answer(*dialog);
            return dialog != nullptr;
        });
    }

    // "class name|title" of each window seen, in order.
    const QStringList& closed() const { return m_closed; }
    void clear() { m_closed.clear(); }

private:
    void closeOpen()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != m_last) {
            m_last = modal;
            m_tries = 0;
            m_closed << QString::fromLatin1(modal->metaObject()->className()) + u'|' + modal->windowTitle();
        }
        for (const auto& answer : m_answers)
            if (answer(modal))
                return;
        auto* dialog = qobject_cast<QDialog*>(modal);
        // A dialog that keeps itself open on "Abbrechen" (a form with a row it cannot leave)
        // is ended after a while, so that the walk goes on.
        if (dialog && ++m_tries > 25)
            dialog->done(QDialog::Rejected);
        else if (dialog)
            dialog->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_tries = 0;
    QStringList m_closed;
    std::vector<std::function<bool(QWidget*)>> m_answers;
};

} // namespace qel::test
