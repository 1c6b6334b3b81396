#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;
class TDBJNCheckBox;

// The sub-page "Abrechnungs- Einstellungen": the billing settings of one year, of a club
// (T_ABRVORG_VE) or of the federation (T_ABRVORG_VB). Opening reads the row of the owner and
// year; without one a new row is started with the owner and the year (written when the page
// is saved). Choice boxes keep the first letter of the chosen text. The insurance mode other
// than E shows and stores D. A failed save is reported and the input stays in the page.
class BillingSettingsForm : public QWidget {
    Q_OBJECT
public:
    enum class Level { Club, Federation };
    BillingSettingsForm(Level level, AppContext& context, QWidget* parent = nullptr);
    ~BillingSettingsForm() override;

    // Reads the row of the owner and year (a new one when there is none) and puts it in edit.
    // False after the message when it cannot be read.
    bool open(int owner, int year);
    // Writes the row (post and apply in one transaction). False after the message; the row
    // stays in edit with what was typed.
    bool save();
    // Drops the row (nothing written).
    void close();
    bool isOpen() const;

    // Club level: the lease, garden-house, property-tax, water and energy panel is for the
    // members' presets only ("M").
    void setMemberPanelVisible(bool visible);

    RecordSet* row() const { return m_set.get(); }
    FormBinding* binding() const { return m_binding.get(); }
    QWidget* editorFor(const QString& field) const;
    QComboBox* insuranceModeBox() const { return m_lvMode; }
    TDBJNCheckBox* totalOnlyBox() const { return m_lvTotal; }
    QGroupBox* memberPanel() const { return m_memberPanel; }
    // Federation level: "Zuordnung aller Einstellungen zu Vereinen".
    QPushButton* assignToClubsButton() const { return m_assign; }

signals:
    void assignToClubsClicked();

private:
    void build();
    void bindAll();
    void modeChanged();

    Level m_level;
    AppContext& m_context;
    std::unique_ptr<RecordSet> m_set;
    std::unique_ptr<FormBinding> m_binding;
    QWidget* m_fields = nullptr;
    QGroupBox* m_memberPanel = nullptr;
    QComboBox* m_lvMode = nullptr;
    TDBJNCheckBox* m_lvTotal = nullptr;
    QPushButton* m_assign = nullptr;
    int m_owner = 0;
    int m_year = 0;
};

} // namespace qel
