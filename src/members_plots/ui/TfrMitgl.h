#pragma once

#include <QWidget>

class QLineEdit;

namespace qel {

namespace db { class Database; }
class RecordSet;
class TSQLComboBox;

// The member picker of the plot form and its tenant dialog: a box to choose a member and the
// chosen member's salutation, names and address shown read-only. The host sets the club
// filter, the chosen member and the archive switch, then OpenBoxes(); after the user chose it
// reads aIDMG and aIDVE back.
class TfrMitgl : public QWidget {
    Q_OBJECT
public:
    explicit TfrMitgl(db::Database& database, QWidget* parent = nullptr);

    int aIDVE = -1;          // the club whose members are offered; -1 (or 0): all clubs
    qint64 aIDMG = 0;        // the chosen member; 0: none
    bool ArchivMode = false; // archived members are offered too

    // The host's dataset the chosen member belongs to (not owned).
    void setMSrc(RecordSet* set) { m_source = set; }
    RecordSet* MSrc() const { return m_source; }

    TSQLComboBox* MBox() const { return m_box; }
    QLineEdit* EAnrede() const { return m_anrede; }
    QLineEdit* EVorname() const { return m_vorname; }
    QLineEdit* EName() const { return m_name; }
    QLineEdit* EStrasse() const { return m_strasse; }
    QLineEdit* EPlz() const { return m_plz; }
    QLineEdit* EOrt() const { return m_ort; }

public slots:
    // Reads the members into the box and shows the chosen one.
    void OpenBoxes();
    // Shows the member aIDMG when the box is on it, otherwise empty edits.
    void DisplayID();
    // The user chose entry `index`.
    void MBoxClick(int index);

signals:
    void memberChosen(qint64 idMg);

private:
    int rowOfMember(qint64 idMg) const;

    db::Database& m_db;
    RecordSet* m_source = nullptr;
    TSQLComboBox* m_box;
    QLineEdit* m_anrede;
    QLineEdit* m_vorname;
    QLineEdit* m_name;
    QLineEdit* m_strasse;
    QLineEdit* m_plz;
    QLineEdit* m_ort;
};

} // namespace qel
