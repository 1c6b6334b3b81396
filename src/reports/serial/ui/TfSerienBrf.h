#pragma once

#include "reports/serial/AddressSearch.h"
#include "reports/serial/WordProcessor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qel {

class AppContext;
class TfrTabG;

// "Serienbrief-Abfrage": assembles the addresses of members, lessors or the clubs' contact
// persons, shows them in the grid, writes them as the address file of a mail merge and starts
// the word processor with a letter template. The merge itself happens in the word processor.
class TfSerienBrf : public QDialog {
    Q_OBJECT
public:
    explicit TfSerienBrf(AppContext& context, QWidget* parent = nullptr);
    ~TfSerienBrf() override;

    // The reactions of the buttons (public for tests and the menu).
    void SearchClick();         // "Adressen suchen"
    void AddressFileClick();    // "Adressdatei erzeugen"
    void SerialLetterClick();   // "Serienbrief"
    void SerialMailClick();     // "Serienmail"
    void PrintRecipientsClick(); // "&Empfängerliste drucken"
    void PageChanged(int index);

    // What the user typed and chose.
    AddressSearch criteria() const;
    AddressMode mode() const;
    QChar separator() const;
    QString addressFile() const;
    TfrTabG& frame() const { return *m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* buildMemberPage();
    QWidget* buildLessorPage();
    QWidget* buildOutputBox();
    void fillChoices();
    void setOutputEnabled(bool enabled);
    void closeList();
    // Writes the address file (asks about marked rows first); false when it was not written.
    bool writeAddressFile();
    void startWordProcessor();
    void functionChanged();

    AppContext& m_context;
    WordProcessorSettings m_word;
    QTabWidget* m_pages = nullptr;
    QWidget* m_contactPage = nullptr;
    // Members.
    QLineEdit* m_name = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_postCode = nullptr;
    QLineEdit* m_place = nullptr;
    QComboBox* m_function = nullptr;
    QCheckBox* m_activeFunction = nullptr;
    QComboBox* m_status = nullptr;
    QLineEdit* m_area = nullptr;
    QLineEdit* m_waterYear = nullptr;
    QLineEdit* m_electricityYear = nullptr;
    QCheckBox* m_sums = nullptr;
    QCheckBox* m_directDebit = nullptr;
    // Lessors.
    QLineEdit* m_lessorName = nullptr;
    QLineEdit* m_lessorFirstName = nullptr;
    // Clubs and output.
    QRadioButton* m_allClubs = nullptr;
    QRadioButton* m_clubRange = nullptr;
    QGroupBox* m_rangeBox = nullptr;
    QLineEdit* m_clubFrom = nullptr;
    QLineEdit* m_clubTo = nullptr;
    QLineEdit* m_templateFolder = nullptr;
    QLineEdit* m_file = nullptr;
    QString m_fileOnEntry;
    QRadioButton* m_tab = nullptr;
    QRadioButton* m_semicolon = nullptr;
    QCheckBox* m_append = nullptr;
    QCheckBox* m_duplicates = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_writeFile = nullptr;
    QPushButton* m_letter = nullptr;
    QPushButton* m_mail = nullptr;
    TfrTabG* m_frame = nullptr;
};

// Opens the dialog modally ("Serien&briefe").
void ShowSerialLetters(AppContext& context);

} // namespace qel
