#pragma once

#include "billing/InvoiceLevel.h"

#include <QDialog>

#include <functional>

namespace qel {

namespace db { class Transaction; }

class AppContext;
class TfrTabG;

// "Rechnungspositionen sortieren": the sort template of the edition's invoice positions. The
// rows are read anew from the positions in use or from the active cost types, completed by
// newly used positions, renumbered, and moved up and down; the invoices' sort commands order
// unprinted invoices by it.
class TfReposVorgabe : public QDialog {
    Q_OBJECT
public:
    TfReposVorgabe(AppContext& context, InvoiceLevel level, QWidget* parent = nullptr);
    ~TfReposVorgabe() override;

    TfrTabG* frTab() const { return m_grid; }
    InvoiceLevel level() const { return m_level; }

public slots:
    void ReadPositions();      // UB1 "Vorhandene Positionen einlesen"
    void ReadCostTypes();      // UB5
    void AppendPositions();    // UB6 "Ergänzen um  neu verwendeter Positionen"
    void Renumber();           // UB4 "Neu Nummerieren"
    void Move(int direction);  // UB2 up, UB3 down

protected:
    void done(int result) override;

private:
    // Asks, runs the template change in one transaction and reads the grid again.
    void change(const QString& question, const std::function<void(db::Transaction&)>& work);
    void reopenOn(qint64 idTpl);

    AppContext& m_context;
    InvoiceLevel m_level;
    TfrTabG* m_grid = nullptr;
};

// Opens the template window of the edition modally.
void openPositionTemplates(AppContext& context, QWidget* parent);

} // namespace qel
