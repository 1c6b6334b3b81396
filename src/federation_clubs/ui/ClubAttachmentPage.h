#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace qel {

namespace db { class Database; }
class AppContext;
class FormBinding;
class RecordSet;
class TfrmOkCancel;
class TfrTabG;

// The attachment of a club (a row of T_OBJECTS in the objects database): title, text, the
// document (loaded from a file, emptied, shown with the desktop's viewer) and its date.
class ClubAttachmentDialog : public QDialog {
    Q_OBJECT
public:
    ClubAttachmentDialog(AppContext& context, RecordSet& rows, QWidget* parent = nullptr);
    ~ClubAttachmentDialog() override;

    void FormActivate();
    FormBinding& binding() const { return *m_binding; }

public slots:
    void loadDocument();
    void clearDocument();
    void showDocument();

protected:
    void reject() override;

private:
    void showDocumentState();

    AppContext& m_context;
    RecordSet& m_rows;
    std::unique_ptr<FormBinding> m_binding;
    QLabel* m_state = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
};

// The club form's page "Anhänge": the club's attachments in the objects database. A new row
// (a fresh attachment key, the club, "VE", today) and a double click open the attachment
// dialog; closed with OK the row is written and the grid read again.
class ClubAttachmentPage : public QWidget {
    Q_OBJECT
public:
    ClubAttachmentPage(AppContext& context, std::function<int()> clubKey, QWidget* parent = nullptr);
    ~ClubAttachmentPage() override;

    // The objects database (the data module's by default).
    void setObjectsDatabase(db::Database* database) { m_objects = database; }

    void enter();
    bool leave();

    // Runs the dialog (tests answer it); default: exec().
    std::function<int(QDialog&)> dialogRunner;
    TfrTabG* grid() const { return m_grid; }

public slots:
    void newAttachment();
    void editAttachment();

private:
    db::Database* objects() const;

    AppContext& m_context;
    std::function<int()> m_clubKey;
    db::Database* m_objects = nullptr;
    TfrTabG* m_grid = nullptr;
    bool m_dialogOpen = false;
};

} // namespace qel
