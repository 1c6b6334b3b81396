#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace qel {

class AppContext;
class RecordSet;
class TfrTabG;

// The detailed conditions of a year below the garden-house insurances of a club or of the
// federation: the conditions grid takes no typing, a double click or a new row opens the
// conditions dialog on its row. Shared by the club's and the federation's insurance pages.
class InsuranceConditions : public QObject {
public:
    // `ownerField` is the key column of the owner (ID_VE, ID_VB); `owner` and `year` give the
    // values a new row gets.
    InsuranceConditions(AppContext& context, TfrTabG& heads, TfrTabG& conditions, QString ownerField,
                        std::function<int()> owner, std::function<int()> year, QWidget* dialogParent);

    // Further values of a new row.
    std::function<void(RecordSet&)> newRowDefaults;
    // Runs a modal dialog (tests answer it); default: exec().
    std::function<int(QDialog&)> dialogRunner;

    // The insurance of the heads' current row, 0 when there is none.
    int currentInsurance() const;
    // As currentInsurance(), with "Bitte geben Sie erst oben die Kopfdaten ein" when there is none.
    int requireInsurance() const;
    bool dialogOpen() const { return m_dialogOpen; }

    void newConditions();
    void editConditions();
    // A new insurance was written: the heads are read again with it current and in edit.
    void showNewInsurance(int idVer);

private:
    AppContext& m_context;
    TfrTabG& m_heads;
    TfrTabG& m_conditions;
    QString m_ownerField;
    std::function<int()> m_owner;
    std::function<int()> m_year;
    QWidget* m_dialogParent;
    bool m_dialogOpen = false;
};

} // namespace qel
