#pragma once

#include "foundation/forms/RecordForm.h"

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qel {

class TNSQLComboBox;

// "Vorstandsmitglied": one post of a club's board (a row of T_VE_VORSTAND in the board grid's
// dataset): the member who holds it, the elected function, the board position, signing right,
// term, active flag, the board line of the invoice footer (R_INFO) and a remark. Beside the
// board columns it shows the member's name, address, phones and mail.
//
// OK refuses a row without a member or without a function (the dialog stays open with the
// message); otherwise it posts the row and hands it to the saver, which writes it together
// with the clearing of its position from the club's former holder (ClearFormerChairHolder)
// in one transaction. A row the database refuses shows the save error and is discarded.
// "Abbrechen" drops the edit; nothing has been written then.
class TfVorstMask : public RecordForm {
    Q_OBJECT
public:
    // Writes the posted row; throws on failure (the dialog shows its save message).
    using Saver = std::function<void()>;

    TfVorstMask(AppContext& context, RecordSet& board, Saver saver, QWidget* parent = nullptr);

    // The club form sets "VE": the member picker offers the members of the row's club.
    QString modus = QStringLiteral("VE");

    // Activation: row into edit, the boxes filled, the row's member shown.
    void FormActivate();

    TNSQLComboBox* memberBox() const { return m_member; }
    QComboBox* functionBox() const { return m_function; }
    QComboBox* positionBox() const { return m_position; }
    QLineEdit* infoEdit() const { return m_info; }
    QTabWidget* pages() const { return m_pages; }
    // The member's name as shown beside the board columns.
    QString shownMemberName() const;

public slots:
    // The user chose a member of the picker (its key): the row takes the member and the
    // member's board line.
    void chooseMember(qint64 idMg);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool okClicked();
    void showMemberData();
    int clubKey() const;

    RecordSet& m_board;
    Saver m_saver;
    TNSQLComboBox* m_member = nullptr;
    QComboBox* m_function = nullptr;
    QComboBox* m_position = nullptr;
    QLineEdit* m_info = nullptr;
    QLabel* m_memberData = nullptr;
};

} // namespace qel
