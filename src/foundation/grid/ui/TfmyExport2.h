#pragma once

#include "foundation/grid/TableExport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qel {

class TfrTabG;

// "Datenexport": writes the grid's rows (visible columns, current order and filter) into a
// file of the chosen format or onto the clipboard.
class TfmyExport2 : public QDialog {
    Q_OBJECT
public:
    struct Format {
        QString caption;
        QString extension;
        ExportFormat format;
    };
    static const std::vector<Format>& formats();

    TfmyExport2(TfrTabG& frame, QWidget* parent = nullptr);

    // The proposed file name (the base table; "T_" dropped, "TEMP" when empty) and folder.
    void setFilename(const QString& name);
    const QString& Filename() const { return m_filename; }
    const QString& sqlTableName() const { return m_sqlTable; }
    void setExportpath(const QString& folder);
    const QString& Exportpath() const { return m_exportpath; }
    const QString& fext() const { return m_fext; }

    // Chooses the format by its row in the list; the file name field shows the proposal.
    void chooseFormat(int row);
    QString exportFile() const;
    void setExportFile(const QString& path);
    void setOpenAfterExport(bool open);
    bool exportEnabled() const;

public slots:
    // Runs the export; true when written. Errors are shown.
    bool exportClick();
    // "Assistent": the export assistant with the proposed file; true when it wrote the file.
    bool assistentClick();

private:
    // "nach Export öffnen": the desktop opens the file, or the user is told that none can.
    void openExported(const QString& file);

    TfrTabG& m_frame;
    QString m_filename;
    QString m_sqlTable;
    QString m_exportpath;
    QString m_fext;
    int m_format = -1;

    QListWidget* m_list = nullptr;
    QLabel* m_fileLabel = nullptr;
    QLineEdit* m_file = nullptr;
    QCheckBox* m_open = nullptr;
    QPushButton* m_export = nullptr;
};

} // namespace qel
