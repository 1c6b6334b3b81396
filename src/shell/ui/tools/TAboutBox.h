#pragma once

#include <QDialog>

class QLabel;

namespace qel {

class TDM;

// "Info": product, program version and the structure date of the main database ("0" when
// it is not connected).
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(TDM* dm, QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_version; }
    QLabel* databaseVersionLabel() const { return m_dbVersion; }

private:
    QLabel* m_version = nullptr;
    QLabel* m_dbVersion = nullptr;
};

// "In&fo...": the box, modal.
void ShowAboutBox(TDM* dm, QWidget* parent = nullptr);

} // namespace qel
