#pragma once

#include "foundation/forms/RecordForm.h"

#include <memory>

class QComboBox;
class QLineEdit;

namespace qel {

class TNSQLComboBox;

// The federation's person dialogs over a row of the board grid (T_VB_VORSTAND, "Vorstands-
// mitglied", Kind::Board, named TfVBVorstMask) or of the office grid (T_VB_GSTELLE,
// "Geschäftsstellenmitglied", Kind::Office, named TfVBGstMask). The person may be taken from a member of any club (picker): the member's
// name, address, phones and mail are copied into the row; or typed in. OK requires a function
// and a name and posts the row; the grid's host writes it. "Abbrechen" drops the edit.
class TfVBPersonMask : public RecordForm {
    Q_OBJECT
public:
    enum class Kind { Board, Office };

    TfVBPersonMask(Kind kind, AppContext& context, RecordSet& rows, QWidget* parent = nullptr);

    // Activation: row into edit, boxes filled, the row's member shown and its data copied.
    void FormActivate();
    // The member of the picker's row with that key: its data go into the row.
    void chooseMember(qint64 idMg);

    Kind kind() const { return m_kind; }
    TNSQLComboBox* memberBox() const { return m_member; }
    QComboBox* functionBox() const { return m_functionBox; }
    QLineEdit* functionEdit() const { return m_functionEdit; }
    QComboBox* positionBox() const { return m_position; }
    QLineEdit* nameEdit() const { return m_name; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool okClicked();
    void copyMember();

    Kind m_kind;
    RecordSet& m_rows;
    TNSQLComboBox* m_member = nullptr;
    QComboBox* m_functionBox = nullptr;
    QLineEdit* m_functionEdit = nullptr;
    QComboBox* m_position = nullptr;
    QLineEdit* m_name = nullptr;
};

} // namespace qel
