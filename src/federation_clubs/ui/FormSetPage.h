#pragma once

#include "federation_clubs/FormSets.h"

#include <QWidget>

#include <functional>

class QDialog;
class QPushButton;
class QTabWidget;

namespace qel {

class AppContext;
class FormBinding;
class TfFormSetMask;
class TfrTabG;
class TNSQLComboBox;

// The sub-page "Rechnungsform" of the federation form and of the club form: the sender's
// form sets in a grid (page "Formulare": new, double click and "Formular kopieren" open the
// form-set dialog) and the choice of the current invoice and reminder sets (page "Aktuelle
// Formulare und Fristen" of the federation, "Aktuelle Formulare " of a club), which are
// columns of the sender's own row (REFORMULAR, MAHNFORMULAR) edited through the owner's
// binding and saved with that row. The club page also offers "Keine Vorgabe, beim Druck
// wählen" for both and a note on the reminder forms.
//
// The grid's changes reach the database when the grid is closed or reloaded: after every
// dialog, when the inner page changes and when the sub-page is left.
class FormSetPage : public QWidget {
    Q_OBJECT
public:
    // `owner` edits the sender's row; `ownerKey` gives the sender's key when the page loads.
    FormSetPage(FormSetLevel level, AppContext& context, FormBinding& owner, std::function<int()> ownerKey,
                QWidget* parent = nullptr);
    ~FormSetPage() override;

    // Entering the sub-page: the page "Formulare" with the grid loaded.
    void enter();
    // Leaving it: the grid is closed (its changes written). False when they could not be
    // written (the message was shown; the grid stays open).
    bool leave();

    // Runs a modal dialog (tests answer it); default: exec().
    std::function<int(QDialog&)> dialogRunner;
    // Runs before the dialog of a double click (the club form saves its row first); false stops.
    std::function<bool()> beforeEdit;

    TfrTabG* grid() const { return m_grid; }
    QTabWidget* innerPages() const { return m_inner; }
    TNSQLComboBox* invoiceFormBox() const { return m_invoiceBox; }
    TNSQLComboBox* reminderFormBox() const { return m_reminderBox; }
    QPushButton* noInvoicePreset() const { return m_noInvoice; }
    QPushButton* noReminderPreset() const { return m_noReminder; }

public slots:
    void newFormSet();
    void editFormSet();
    void copyFormSet();
    // The current-form boxes with the sender's sets as they are now.
    void reopenCurrentForms();

private:
    void loadGrid();
    bool closeGrid();
    void runDialog();
    void innerPageChanged(int index);

    FormSetLevel m_level;
    AppContext& m_context;
    FormBinding& m_owner;
    std::function<int()> m_ownerKey;
    QTabWidget* m_inner = nullptr;
    TfrTabG* m_grid = nullptr;
    TNSQLComboBox* m_invoiceBox = nullptr;
    TNSQLComboBox* m_reminderBox = nullptr;
    QPushButton* m_noInvoice = nullptr;
    QPushButton* m_noReminder = nullptr;
    int m_innerPage = 0;
    bool m_copying = false;
    bool m_dialogOpen = false;
};

} // namespace qel
