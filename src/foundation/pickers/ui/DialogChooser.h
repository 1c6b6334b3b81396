#pragma once

#include "foundation/pickers/Chooser.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace qel {

class GridLayoutStore;
class TfrmSelect_Form_IB;

// How a prepared chooser dialog is shown: modally in the program; tests answer it with a
// script (ScriptedChooserRunner). Returns once the dialog has closed; true when it closed
// with OK.
class ChooserRunner {
public:
    virtual ~ChooserRunner() = default;
    virtual bool run(TfrmSelect_Form_IB& dialog) = 0;
};

class ModalChooserRunner final : public ChooserRunner {
public:
    bool run(TfrmSelect_Form_IB& dialog) override;
};

// The program's chooser: builds the dialog "Bitte auswählen" for a request, opens the select
// in its grid (layout under the request's module name and the user), restores and stores
// the dialog's position under the form key and the user, and hands back the collected rows.
class DialogChooser final : public Chooser {
public:
    // `store` keeps the grid layouts (not owned, may be null); `parent` owns the dialogs while
    // they are shown; without a runner the dialog is shown modally.
    explicit DialogChooser(GridLayoutStore* store = nullptr, QWidget* parent = nullptr,
                           std::unique_ptr<ChooserRunner> runner = nullptr);
    ~DialogChooser() override;

    void setParent(QWidget* parent) { m_parent = parent; }
    ChooserRunner& runner() const { return *m_runner; }

    bool choose(db::Database& database, const QString& user, const PickRequest& request, PickedRows& rows) override;

private:
    GridLayoutStore* m_store;
    QPointer<QWidget> m_parent;
    std::unique_ptr<ChooserRunner> m_runner;
};

} // namespace qel
