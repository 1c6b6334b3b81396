#pragma once

#include <QWidget>

class QTabWidget;

namespace qel {

class AppContext;
class TfrTabG;
class TfrmOkCancel;

// The change journals "Änderungsjournale": the lines of members ("Mitgliederdaten") and of
// plots ("Parzellendaten"), each in a grid on its own page, read anew at every activation.
class TfJournal : public QWidget {
    Q_OBJECT
public:
    explicit TfJournal(AppContext& context, QWidget* parent = nullptr);
    ~TfJournal() override;

    QTabWidget* pages() const { return m_pages; }
    TfrTabG* frTabM() const { return m_members; }
    TfrTabG* frTabP() const { return m_plots; }

public slots:
    // Shows the first page and reads both journals.
    void FormActivate();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& m_context;
    QTabWidget* m_pages = nullptr;
    TfrTabG* m_members = nullptr;
    TfrTabG* m_plots = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
