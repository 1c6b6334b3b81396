/*
 * Connects the report module to the user interface and registers the report menu commands.
 * registerReportWindows adds the template list window, the designer command, the serial letters,
 * the crosstab and the list prints. Only when the context has a report module does it call
 * installReportModuleWindows, which gives that module its preview, print, printer-choice and
 * design handlers. The print handler and the printer chooser capture the same QPrinter, so a
 * printer chosen in either dialog stays in effect for later prints of the run. designFile is the
 * shared path for editing a definition file, used by the module's design handler and by the
 * designer command when there is no module.
 */
#include "reports/ui/ReportWindows.h"

#include "foundation/app/AppContext.h"
#include "foundation/app/UnitOfWork.h"
#include "foundation/app/WindowRegistry.h"
#include "foundation/config/AppState.h"
#include "foundation/core/Error.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/maintenance/TemplateCopy.h"
#include "reports/Crosstabs.h"
#include "reports/ReportRenderer.h"
#include "reports/TQELR.h"
#include "reports/serial/ui/TfSerienBrf.h"
#include "reports/ui/ListPrintCommands.h"
#include "reports/ui/TfFR_Reports.h"
#include "reports/ui/TfPreview.h"
#include "reports/ui/TfReportDesigner.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace qel {

namespace {

// Reads the file as UTF-8 and opens the designer on it under the upper-cased base name, so
// "/r/Pacht.fr3" gives "PACHT". It writes back only when the dialog was accepted and the
// definition differs from the file's text. A file that cannot be opened is reported and no
// designer opens. `module` may be null, which is what the designer command passes when the context
// has no report module.
void designFile(const QString& fileName, TQELR* module, AppContext& context)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        context.prompter().error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(fileName));
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString name = QFileInfo(fileName).completeBaseName().toUpper();
    reports::TfReportDesigner designer(text, name, module, context.dialogParent());
    if (designer.exec() != QDialog::Accepted || designer.definition() == text)
        return;
    // The write targets the same folder and file name the text was read from.
    runGuarded([&] {
        const QFileInfo info(fileName);
        Write_Reportfile(info.absolutePath(), info.fileName(), designer.definition());
    }, context.prompter());
}

} // namespace

void installReportModuleWindows(TQELR& module, AppContext& context)
{
    // The preview is created without a parent. Inside a modal form, the stack dialog's layout
    // takes it, and destroying that dialog after exec returns deletes it. Otherwise the context
    // adopts it under a key.
    module.setShowHandler([&context](const reports::PreparedReport& pages, TQELR& qelr) {
        auto* preview = new reports::TfPreview(pages, context.prompter());
        preview->setSuggestedFile(qelr.suggestedPdfPath());
        // A form waiting for the user holds the input: the preview opens above it, modal too,
        // instead of behind it in the work area.
        if (QWidget* form = QApplication::activeModalWidget()) {
            QDialog dialog(form);
            dialog.setObjectName(QStringLiteral("PreviewDialog"));
            dialog.setWindowTitle(preview->windowTitle());
            auto* layout = new QVBoxLayout(&dialog);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(preview);
            // Without a screen the size falls back to 1024x768, so the dialog becomes 870x653
            // (0.85 of each side, rounded).
            const QRect screen = form->screen() ? form->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
            dialog.resize(screen.size() * 0.85);
            dialog.exec();
            return;
        }
        // The counter is static and shared by all previews of the run, so each adopted window gets
        // a distinct key: "TfPreview:1", then "TfPreview:2", and so on.
        static int counter = 0;
        context.adoptWindow(QStringLiteral("TfPreview:%1").arg(++counter), preview);
    });
    // One printer for the program's run: what the dialog chose is where the prints without a
    // dialog go too (the later letters of a run), not the system's default printer.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    module.setPrintHandler([&context, printer](const reports::PreparedReport& pages, bool withDialog) {
        // The range is reset before each print, so a page range chosen in an earlier dialog does
        // not carry over into a print without a dialog.
        printer->setPrintRange(QPrinter::AllPages);
        if (withDialog) {
            QPrintDialog dialog(printer.get(), context.dialogParent());
            // An empty report with a page count of 0 still gets the range 1..1, because the
            // maximum is kept at least 1.
            dialog.setMinMax(1, std::max(1, pages.pageCount()));
            if (dialog.exec() != QDialog::Accepted)
                return false;
        }
        try {
            // From and to pages are passed only when a page range was chosen in the dialog;
            // otherwise both are 0.
            const bool range = printer->printRange() == QPrinter::PageRange;
            reports::printReport(pages, *printer, range ? printer->fromPage() : 0, range ? printer->toPage() : 0);
            return true;
        } catch (const Error& e) {
            context.prompter().error(e.message());
            return false;
        }
    });
    // The chooser only configures the shared printer, with page-range selection turned off, and
    // reports whether the user accepted. Printing happens later through the print handler, using
    // that same printer.
    module.setPrinterChooser([&context, printer] {
        QPrintDialog dialog(printer.get(), context.dialogParent());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        return dialog.exec() == QDialog::Accepted;
    });
    module.setDesignHandler([&context](const QString& fileName, TQELR& qelr) { designFile(fileName, &qelr, context); });
}

void registerReportWindows(WindowRegistry& registry, AppContext& context)
{
    registry.registerWindow(QStringLiteral("TfFR_Reports"), [&context]() -> QWidget* { return new TfFR_Reports(context); });
    // The file chooser starts in the configured report folder. With a report module, the module's
    // Designfile handles the chosen file; otherwise designFile runs with no module.
    registry.registerCommand(QStringLiteral("cmd:ReportDesigner"), [&context] {
        const auto file = context.prompter().chooseOpenFile(QStringLiteral("Reportdatei öffnen"),
                                                            context.state().paths.F_ReportPath,
                                                            QStringLiteral("Reportdateien (*.fr3);;Alle Dateien (*)"));
        if (!file)
            return;
        if (TQELR* module = context.reports())
            module->Designfile(*file);
        else
            designFile(*file, nullptr, context);
    });
    // "Serien&briefe": the addresses of a serial letter, modal.
    registry.registerCommand(QStringLiteral("TfSerienBrf"), [&context] { ShowSerialLetters(context); });
    // The test menu's crosstab of the open target charges.
    registry.registerCommand(QStringLiteral("cmd:Crosstable"), [&context] { RunChargesCrosstable(context); });
    registerListPrintCommands(registry, context);
    // The module's handlers are installed last, and only when the context has a report module.
    if (TQELR* module = context.reports())
        installReportModuleWindows(*module, context);
}

} // namespace qel
