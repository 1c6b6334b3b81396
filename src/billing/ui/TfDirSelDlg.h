#pragma once

#include <QDialog>

class QLineEdit;

namespace qel {

// "Verzeichnis wählen": a folder typed or chosen ("..."); OK takes it over into Directory.
class TfDirSelDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfDirSelDlg(QWidget* parent = nullptr);

    QString Directory;
    QLineEdit* EDir() const { return m_dir; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void browse();

    QLineEdit* m_dir = nullptr;
};

} // namespace qel
