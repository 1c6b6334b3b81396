#pragma once

#include <QDialog>

#include <functional>

class QToolBar;
class QAction;

namespace qel {

class GridTableModel;
class GridView;
class RecordSet;
class TfrmOkCancel;

// The dialog "Tabelle": a caller's dataset in a grid with a navigator and an OK/cancel bar.
// Edits go into the caller's dataset, which keeps them whatever the result; OK posts a
// pending edit (a refused post keeps the dialog open with its message), Cancel drops it.
class TfEditDataset : public QDialog {
    Q_OBJECT
public:
    explicit TfEditDataset(RecordSet& data, QWidget* parent = nullptr);
    ~TfEditDataset() override;

    GridView* grid() const { return m_grid; }
    GridTableModel* model() const { return m_model; }
    QToolBar* navigator() const { return m_navigator; }
    // "first", "prior", "next", "last", "insert", "delete", "edit", "post", "cancel".
    QAction* navigatorAction(const QString& name) const;
    TfrmOkCancel* okCancel() const { return m_okCancel; }

private:
    void buildNavigator();
    void syncCurrent();
    void run(const std::function<void()>& step);

    RecordSet& m_data;
    GridTableModel* m_model = nullptr;
    GridView* m_grid = nullptr;
    QToolBar* m_navigator = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

} // namespace qel
