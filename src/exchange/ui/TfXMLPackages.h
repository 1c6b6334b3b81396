#pragma once

#include <QDialog>

#include <functional>

namespace qel {

class AppContext;
class TfrTabG;

// "Verwaltung XML-Pakete": the package headers above, the positions of the current package
// below; each row is edited in its dialog ("XML-Paket Kopfdaten", "XML-Paket Tabellendaten").
// The header grid's first host button makes the standard packages; its copy button copies a
// package after "Paket kopieren?".
class TfXMLPackages : public QDialog {
    Q_OBJECT
public:
    explicit TfXMLPackages(AppContext& context, QWidget* parent = nullptr);
    ~TfXMLPackages() override;

    TfrTabG* headerGrid() const { return m_headers; }
    TfrTabG* positionGrid() const { return m_positions; }

    // Tests run the row dialogs through this instead of exec().
    void setDialogRunner(std::function<int(QDialog&)> runner) { m_runner = std::move(runner); }

    void newHeader();
    void editHeader();
    void copyPackage();
    void standardPackage(const QString& procedure);
    void newPosition();
    void editPosition();

protected:
    void done(int result) override;

private:
    void openHeaders(int locateId = 0);
    void openPositions();
    int currentHeader() const;
    int runDialog(QDialog& dialog);

    AppContext& m_context;
    TfrTabG* m_headers = nullptr;
    TfrTabG* m_positions = nullptr;
    bool m_dialogOpen = false;
    int m_shownHeader = -1;
    std::function<int(QDialog&)> m_runner;
};

void OpenXmlPackages(AppContext& context);

} // namespace qel
