#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace qel {

class TQELR;

namespace reports {

class TfPreview;

// The designer: the definition text with a strict check and a live preview over sample rows
// of the fields the definition declares (no live data needed). OK keeps the edited text.
class TfReportDesigner : public QDialog {
    Q_OBJECT
public:
    TfReportDesigner(const QString& definition, const QString& reportName, TQELR* module, QWidget* parent = nullptr);

    QString definition() const;
    void setDefinition(const QString& text);
    // The result of the last check: empty when the definition is fine.
    const QString& checkMessage() const { return m_message; }
    // The pages of the last preview.
    int previewPages() const;

public slots:
    // Reads the text and lays it out over sample rows of the declared fields; shows the
    // message (with its line) or the page count.
    bool check();
    // OK: only with a definition that reads.
    void accept() override;

private:
    QString m_name;
    TQELR* m_module;
    QPlainTextEdit* m_edit;
    QLabel* m_status;
    QTimer* m_timer;
    QWidget* m_previewHost;
    TfPreview* m_preview = nullptr;
    QString m_message;
    std::vector<RecordData> m_sampleRows;
};

} // namespace reports
} // namespace qel
