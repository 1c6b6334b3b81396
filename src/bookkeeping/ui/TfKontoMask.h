#pragma once

#include <QDialog>

#include <memory>

class QButtonGroup;
class QLineEdit;

namespace qel {

class AppContext;
class FormBinding;
class MoneyEdit;
class RecordSet;
class TfrmOkCancel;
class TNSQLComboBox;

// "Konto - Kontenrahmen": one account of the accounts overview (its current row). Choosing
// a group puts the class digit in front of the number; OK is off for a locked year.
class TfKontoMask : public QDialog {
    Q_OBJECT
public:
    TfKontoMask(AppContext& context, RecordSet& accounts, bool locked, QWidget* parent = nullptr);
    ~TfKontoMask() override;

    // Puts the row into edit and fills the group and tax code lists (done when shown).
    void FormActivate();

    QButtonGroup* ArtGroup() const { return m_kind; }
    TNSQLComboBox* BereichBox() const { return m_groups; }
    TNSQLComboBox* STBox() const { return m_taxCodes; }
    QLineEdit* Nummer() const { return m_number; }
    QLineEdit* Bezeichnung() const { return m_text; }
    MoneyEdit* Anfangsstand() const { return m_opening; }
    TfrmOkCancel* okCancel() const { return m_okCancel; }

public slots:
    // The group `group` was chosen: an empty number becomes the group; otherwise, after
    // "Konto ändern?", the group replaces the number's first character.
    void BereichBoxChange(const QString& group);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    RecordSet& m_accounts;
    std::unique_ptr<FormBinding> m_binding;
    QButtonGroup* m_kind = nullptr;
    TNSQLComboBox* m_groups = nullptr;
    TNSQLComboBox* m_taxCodes = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_text = nullptr;
    MoneyEdit* m_opening = nullptr;
    TfrmOkCancel* m_okCancel = nullptr;
    bool m_activated = false;
};

} // namespace qel
