#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qel {

class Prompter;

// A file name typed or chosen behind the button "…" (the prompter's save chooser, starting at
// the name in the field).
class FileNameEdit : public QWidget {
    Q_OBJECT
public:
    FileNameEdit(Prompter& prompter, const QString& caption, const QString& filter, QWidget* parent = nullptr);

    QString fileName() const;
    void setFileName(const QString& name);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* button() const { return m_button; }

public slots:
    void choose();

private:
    Prompter& m_prompter;
    QString m_caption;
    QString m_filter;
    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace qel
