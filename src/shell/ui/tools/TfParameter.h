#pragma once

#include "shell/tools/ProgramParameters.h"

#include <QDialog>

class QLineEdit;

namespace qel {

class TfrmOkCancel;

// "Einige Programmparameter": paths, user, versions and modes of the running program, for
// reading only; closed by its OK/cancel bar.
class TfParameter : public QDialog {
    Q_OBJECT
public:
    TfParameter(const ProgramParameterSources& sources, QWidget* parent = nullptr);

    // The edit showing the value of a caption ("Username", "Embedded Mode:", ...); null when none.
    QLineEdit* valueOf(const QString& caption) const;
    TfrmOkCancel* okCancel() const { return m_okCancel; }

private:
    QList<QPair<QString, QLineEdit*>> m_values;
    TfrmOkCancel* m_okCancel = nullptr;
};

// "&Zeige Programmparameter": the window, modal.
void ShowProgramParameters(const ProgramParameterSources& sources, QWidget* parent = nullptr);

} // namespace qel
