#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qel {

// The protocol viewer: shows a text file (the protocol file), reloaded at every activation so
// that it always shows the file's current content. "Leeren" empties only the view, "Drucken"
// prints the view under the title "Protokoll", "Speichern" saves the view as a text file.
class TfProtokoll : public QDialog {
    Q_OBJECT
public:
    // `saveName` presets the save dialog (the main window's protocol file name).
    explicit TfProtokoll(const QString& saveName = {}, QWidget* parent = nullptr);

    QString FileName;

    QPlainTextEdit* view() const { return m_view; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* saveButton() const { return m_save; }

    // Printing goes through this (default: the printer dialog, then the printer).
    void setPrintHandler(std::function<void(QPlainTextEdit&)> handler) { m_printHandler = std::move(handler); }

public slots:
    void FormActivate();
    void BitBtn2Click(); // Leeren
    void BitBtn3Click(); // Drucken
    void btnSaveClick(); // Speichern

protected:
    bool event(QEvent* event) override;

private:
    QString m_saveName;
    QPlainTextEdit* m_view = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
    std::function<void(QPlainTextEdit&)> m_printHandler;
};

} // namespace qel
