#pragma once

#include <QDialog>

class QCheckBox;
class QProgressBar;
class QPushButton;

namespace qel {

class AppContext;

// "Auswahl der zu kopierenden Daten": carries the chart of accounts (and, once the asset
// register stands, its data) of the business year into the next year, in one transaction.
class TfNewYear : public QDialog {
    Q_OBJECT
public:
    explicit TfNewYear(AppContext& context, QWidget* parent = nullptr);

    QCheckBox* cbKontenplan() const { return m_chart; }
    QCheckBox* cbAnlagen() const { return m_assets; }
    QProgressBar* progress() const { return m_progress; }
    QPushButton* OKBtn() const { return m_ok; }

    // Asks, copies, closes with OK; a locked target year gives only the lock message.
    void OKBtnClick();

private:
    AppContext& m_context;
    QCheckBox* m_chart = nullptr;
    QCheckBox* m_assets = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace qel
