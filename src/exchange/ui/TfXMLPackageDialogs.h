#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;

namespace qel {

class AppContext;
class FormBinding;
class RecordSet;

// "XML-Paket Kopfdaten": name, description, parameters and mail recipients of a package.
class TfXMLKopf : public QDialog {
    Q_OBJECT
public:
    TfXMLKopf(AppContext& context, RecordSet& headers, QWidget* parent = nullptr);
    ~TfXMLKopf() override;

private:
    std::unique_ptr<FormBinding> m_binding;
};

// "XML-Paket Tabellendaten": one position. The table list follows the database the position
// names; choosing a table writes its select command.
class TfXMLPos : public QDialog {
    Q_OBJECT
public:
    TfXMLPos(AppContext& context, RecordSet& positions, QWidget* parent = nullptr);
    ~TfXMLPos() override;

    QComboBox* tableBox() const { return m_table; }
    QComboBox* typBox() const { return m_typ; }
    // Fills the table list from the database of the chosen TYP.
    void fillTables();
    // A table was chosen: "select T.* from " + table + " T" becomes the command.
    void tableChosen(const QString& table);

private:
    AppContext& m_context;
    RecordSet& m_positions;
    std::unique_ptr<FormBinding> m_binding;
    QComboBox* m_table = nullptr;
    QComboBox* m_typ = nullptr;
};

} // namespace qel
