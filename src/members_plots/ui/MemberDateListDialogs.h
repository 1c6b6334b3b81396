#pragma once

#include "members_plots/MemberDateLists.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qel {

class AppContext;
class DateEdit;
class TfrTabG;
class WindowRegistry;

// The four list dialogs of members' dates: each computes its list into the temporary tables
// and shows it in the table window (from where it can be exported), or with "Drucken" prints
// it with its report.

// "Dialog: Geburtstagsliste"
class TfGebListe : public QDialog {
    Q_OBJECT
public:
    explicit TfGebListe(AppContext& context, QWidget* parent = nullptr);
    BirthdayListOptions options() const;
    QRadioButton* periodButton(BirthdayListOptions::Period period) const;
    QRadioButton* selectionButton(BirthdayListOptions::Selection selection) const;
    DateEdit* fromDate() const { return m_from; }
    DateEdit* toDate() const { return m_to; }
    QCheckBox* emptyDates() const { return m_empty; }
    QCheckBox* spouses() const { return m_spouses; }
    QCheckBox* children() const { return m_children; }
    QSpinBox* roundFrom() const { return m_roundFrom; }
    QSpinBox* roundTo() const { return m_roundTo; }
    QRadioButton* byAge() const { return m_byAge; }
    QDate today;  // the day the list counts from; today unless a test sets it
public slots:
    // "Suchen": the list, or "Nichts gefunden".
    void search();
    void print();

private:
    bool periodGiven();
    int build();

    AppContext& m_context;
    QButtonGroup* m_period = nullptr;
    QButtonGroup* m_selection = nullptr;
    QGroupBox* m_range = nullptr;
    DateEdit* m_from = nullptr;
    DateEdit* m_to = nullptr;
    QRadioButton* m_byMonths = nullptr;
    QRadioButton* m_dayExact = nullptr;
    QCheckBox* m_empty = nullptr;
    QCheckBox* m_spouses = nullptr;
    QCheckBox* m_children = nullptr;
    QSpinBox* m_roundFrom = nullptr;
    QSpinBox* m_roundTo = nullptr;
    QSpinBox* m_fromAge = nullptr;
    QSpinBox* m_upToAge = nullptr;
    QRadioButton* m_byAge = nullptr;
};

// "Hochzeitsliste"
class TfHochzListe : public QDialog {
    Q_OBJECT
public:
    explicit TfHochzListe(AppContext& context, QWidget* parent = nullptr);
    QRadioButton* choiceButton(JubileeChoice choice) const;
    QDate today;
public slots:
    void ok();
    void print();

private:
    int build();

    AppContext& m_context;
    QButtonGroup* m_choice = nullptr;
};

// "Dialog: Altersstruktur"
class TfAltStrukt : public QDialog {
    Q_OBJECT
public:
    explicit TfAltStrukt(AppContext& context, QWidget* parent = nullptr);
    QSpinBox* limit(int index) const { return m_limits[index]; }
    QRadioButton* statusButton(MemberStatusFilter status) const;
    QDate today;
public slots:
    void search();
    void print();

private:
    int build();

    AppContext& m_context;
    QSpinBox* m_limits[4] = {};
    QButtonGroup* m_status = nullptr;
};

// "Vereinsjahrestage" (clubs by founding) or "Mitgliedsjahrestage" (members by joining).
class TfVJubDlg : public QDialog {
    Q_OBJECT
public:
    TfVJubDlg(AppContext& context, const QString& mode, QWidget* parent = nullptr);
    QRadioButton* choiceButton(JubileeChoice choice) const;
    QSpinBox* years() const { return m_years; }
    QDate today;
public slots:
    void ok();
    void print();

private:
    bool yearsGiven();
    int build();

    AppContext& m_context;
    bool m_clubs;
    QButtonGroup* m_choice = nullptr;
    QSpinBox* m_years = nullptr;
};

// The main menu's entries "&Geburtstage", "&Ehe-Jubiläen", "Altersstruktur" and "Jahrestage"
// (clubs in the federation edition, members in the club edition).
void registerMemberListDialogs(WindowRegistry& registry, AppContext& context);
// The member jubilees for the club form.
void OpenMemberJubilees(AppContext& context);
// The member list's print entries "&Geburtstage", "&Ehe-Jubiläen" and "&Altersstruktur".
void AddMemberDateListEntries(TfrTabG& frame, AppContext& context);

} // namespace qel
