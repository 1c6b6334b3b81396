#pragma once

#include <QStringList>
#include <QWidget>

namespace qel {

class TfrmRTEditor;

// "Text bearbeiten" for rich texts: a child window around the rich-text editor frame. Closing
// it with unsaved changes asks first; "Abbrechen" keeps it open.
class TfRichTextWindow : public QWidget {
    Q_OBJECT
public:
    explicit TfRichTextWindow(QWidget* parent = nullptr);

    // Shows a file (folder and name) or, with `lines`, those lines without a file behind them;
    // `extension` is the save dialog's default. Throws qel::Error when the file cannot be read.
    void showText(const QString& extension, const QString& fileName, const QString& folder, const QString& title,
                  const QStringList* lines);

    TfrmRTEditor* editor() const { return m_editor; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmRTEditor* m_editor;
};

} // namespace qel
