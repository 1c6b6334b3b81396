#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qel {

// "Kommentar": the remark of a booking being typed; OK takes the text.
class TfKommentar : public QDialog {
    Q_OBJECT
public:
    explicit TfKommentar(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* mBem() const { return m_text; }
    QString text() const;

private:
    QPlainTextEdit* m_text = nullptr;
};

} // namespace qel
