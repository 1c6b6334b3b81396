#pragma once

#include <QDialog>

class QListWidget;

namespace qel {

namespace db { class Database; }

// "Auswahl Status": the member statuses to check; OK hands back their letters in `slist`.
class TfStatusSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfStatusSelect(db::Database& database, QWidget* parent = nullptr);

    // The first letters of the checked statuses in list order, set by OK ("AP").
    QString slist;
    QListWidget* list() const { return m_list; }

    // Shows the dialog and returns slist (empty when nothing was checked or it was closed).
    static QString choose(db::Database& database, QWidget* parent = nullptr);

public slots:
    void OKClick();

private:
    QListWidget* m_list;
};

} // namespace qel
