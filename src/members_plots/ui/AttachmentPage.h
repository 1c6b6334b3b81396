#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QDialog;

namespace qel {

namespace db { class Database; }
class AppContext;
class TfrTabG;

// The page "Anhänge" of the plot, member and club forms: the owner's attachments (rows of
// T_OBJECTS in the objects database with BEZUG "PZ", "MG" or "VE"). A new row (a fresh key of
// P_GETNEXT_ID_B, the owner, today) and a double click open the attachment dialog TfAttMask;
// closed with OK the row is written and the grid read again, otherwise the edit is dropped.
class AttachmentPage : public QWidget {
    Q_OBJECT
public:
    // `bezug` is the owner kind, `ownerKey` gives the owner's key when the page is used.
    AttachmentPage(AppContext& context, QString bezug, std::function<qint64()> ownerKey, QWidget* parent = nullptr);
    ~AttachmentPage() override;

    // The objects database (the data module's by default).
    void setObjectsDatabase(db::Database* database) { m_objects = database; }

    // The page is entered / left; leave() is false when pending changes could not be written.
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
    QString m_bezug;
    std::function<qint64()> m_ownerKey;
    db::Database* m_objects = nullptr;
    TfrTabG* m_grid = nullptr;
    bool m_dialogOpen = false;
};

} // namespace qel
