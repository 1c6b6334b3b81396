#pragma once

#include "foundation/grid/ui/FormRoundTrip.h"
#include "foundation/grid/ui/ListWindow.h"

class QAction;
class QComboBox;
class QMenu;

namespace qel {

// "Überweisungsliste": every row of the transfer and direct-debit list. New rows and changes
// go through the row forms; the open rows of a kind can be marked for the bank files, exported
// rows released again, and the list and single transfer slips printed. A child window of the
// main window, one at a time.
class TfUebWList : public ListWindow {
    Q_OBJECT
public:
    explicit TfUebWList(AppContext& context, QWidget* parent = nullptr);
    ~TfUebWList() override;

    // How the row forms are run (tests drive them and return their result).
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    // How the export dialogs are run (tests drive them).
    void setExportRunner(DialogRunner runner) { m_exportRunner = std::move(runner); }

    QComboBox* TypBox() const { return m_typ; }
    QMenu* commandMenu() const { return m_commands; }
    QMenu* printMenu() const;
    QAction* action(const QString& caption) const;

public slots:
    // The navigator's insert: a new row with its key and kind, then its form.
    void NewRow();
    // Double click: the form of the current row.
    void frTabGridDblClick();
    // "alle offenen Lastschriften markieren" ("L"), "alle offenen Gutschriften markieren" ("G").
    void MarkOpen(const QString& typ);
    // "aus markierten Zeilen SEPA-Lastschrift-Datei erzeugen" ("L"), "... SEPA-Gutschrift-Datei
    // erzeugen" ("G"): "Nichts markiert!" without marks.
    void ExportSepa(const QString& typ);
    // "aus markierten Zeilen DTAUS-Datei erzeugen".
    void ExportDtaus();
    // "Ausführungsdatum rücksetzen".
    void ResetExportDate();
    // The prints.
    void PrintList();
    void PrintSlip();
    void PrintDoubleSlip();

private:
    void buildUi();
    void openForm();
    // The rows marked as exported by a dialog are read again (their date shows).
    void afterExport(bool marked);
    // The slip's memos from the current row; false when there is no row or no definition.
    bool loadSlip(const QString& report, const QStringList& suffixes);

    QComboBox* m_typ = nullptr;
    QMenu* m_commands = nullptr;
    DialogRunner m_runner;
    DialogRunner m_exportRunner;
    bool m_formOpen = false;
};

} // namespace qel
